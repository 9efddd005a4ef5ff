/*
 * Gives one place from which to reach the host's managers and to change the current document. The
 * getters pass on what the core singleton holds and give null while there is no core. The invoke
 * functions find their target in the current document, record the call in the journal and issue a
 * command for the paper concerned.
 */
#include "velliqor/velliqor.h"

#include <QGraphicsItem>

#include "commands.h"
#include "velliqor/component.h"
#include "velliqor/core.h"
#include "velliqor/document.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"
#include "velliqor/workspace.h"

namespace {
CVelliqorCore* core() { return CVelliqorCore::instance(); }
// Null stands for a missing core or workspace as well as for no document, so callers need to test
// only this one value.
CDocument* currentDocument() {
  return core() && core()->workspace() ? core()->workspace()->getCurrentDocument() : nullptr;
}
}  // namespace

CActionManager* CVelliqor::getActionManager() { return core() ? core()->actionManager() : nullptr; }
CGUIManager* CVelliqor::getGUIManager() { return core() ? core()->guiManager() : nullptr; }
CVelliqorView* CVelliqor::getView() { return core() ? core()->view() : nullptr; }
CWorkspace* CVelliqor::getWorkspace() { return core() ? core()->workspace() : nullptr; }
CToolManager* CVelliqor::getToolManager() { return core() ? core()->toolManager() : nullptr; }
CMultiMonitor* CVelliqor::getMultiMonitorManager() { return core() ? core()->multiMonitor() : nullptr; }
CRecognizerManager* CVelliqor::getRecognizerManager() { return core() ? core()->recognizerManager() : nullptr; }
CImeRecognizerManager* CVelliqor::getImeRecognizerManager() {
  return core() ? core()->imeRecognizerManager() : nullptr;
}
CPrivilegeManager* CVelliqor::getPrivilegeManager() { return core() ? core()->privilegeManager() : nullptr; }
CSelectionManager* CVelliqor::getSelectionManager() { return core() ? core()->selectionManager() : nullptr; }
CSceneAccessoryManager* CVelliqor::getSceneAccessoryManager() {
  return core() ? core()->sceneAccessoryManager() : nullptr;
}

QString CVelliqor::getResourceFilePath(const QString& name) {
  // The path is only put together, without a look at whether the file exists. Without a core the
  // name comes back unchanged.
  return core() ? core()->resourceFolder() + QLatin1Char('/') + name : name;
}

bool CVelliqor::addActionToMenuUnder(const QString& menuId, const QString& actionName) {
  CHostJournal::record("addActionToMenuUnder " + menuId + " " + actionName);
  // The call is journaled even when there is no core, and the result is then false.
  return core() && core()->addActionToMenuUnder(menuId, actionName);
}

void CVelliqor::addExternalDeviceIntoWorkspace(IExternalDeviceProvider* provider) {
  CHostJournal::record("addExternalDeviceIntoWorkspace");
  if (core()) core()->addExternalDevice(provider);
}

bool CVelliqor::invokeInsertCommand(const boost::shared_ptr<CComponent>& component, qint64 paperId, int index) {
  CDocument* document = currentDocument();
  // A component that already sits on a paper is refused, so one object cannot end up on two
  // papers.
  if (!document || !component || component->getPaper()) return false;
  // -1 means the workspace's current paper; another id is looked up in the current document only.
  // core() and workspace() need no test here, since the document was reached through them.
  CPaper* paper = paperId == -1 ? core()->workspace()->getCurrentPaper() : document->findPaper(paperId);
  if (!paper) return false;
  CHostJournal::record("invokeInsertCommand " + component->getType());
  // With a negative index the component count becomes the z value: on a paper with three
  // components that is 3, above the 0 to 2 given to earlier ones in the same way.
  if (index < 0) component->graphicsItem()->setZValue(paper->getComponentCount());
  velliqor::issueCommand(document, paper->getID(),
                         velliqor::makeInsertCommand(document, component, paper->getID(), index));
  // Success is read from the component itself: it counts only if the command has put it on the
  // wanted paper by now.
  return component->getPaper() == paper;
}

bool CVelliqor::invokeUpdatePropertyCommand(qint64 componentId, const QString& name, const QVariant& value) {
  CDocument* document = currentDocument();
  CComponent* component = document ? document->findComponent(componentId) : nullptr;
  if (!component) return false;
  CHostJournal::record("invokeUpdatePropertyCommand " + name);
  velliqor::issueCommand(document, component->getPaper()->getID(),
                         velliqor::makeUpdatePropertyCommand(document, componentId, name, value));
  // True means that the component was found and the command issued, not that the property took the
  // value.
  return true;
}

bool CVelliqor::invokeRemoveCommand(qint64 componentId) {
  CDocument* document = currentDocument();
  CComponent* component = document ? document->findComponent(componentId) : nullptr;
  if (!component) return false;
  CHostJournal::record("invokeRemoveCommand");
  // The paper's id is read while the component is still on its paper, before the command runs.
  velliqor::issueCommand(document, component->getPaper()->getID(),
                         velliqor::makeRemoveCommand(document, componentId));
  return true;
}
