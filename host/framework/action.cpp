/*
 * Adapts QAction to the framework: slotUpdate copies the answers of getLabelText, isEnabledImpl,
 * isAvailable and isCheckedImpl into the properties that Qt's menus and tool bars display. The
 * versions in CAction are plain defaults for subclasses to replace. CActionManager calls
 * connectSignals on registration and disconnectSignals on removal; in between, a language change
 * renews the label. CSceneAccessoryAction also refreshes itself whenever the accessories change.
 */
#include "velliqor/action.h"

#include "velliqor/controlsignalsource.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/toolitem.h"
#include "velliqor/velliqor.h"

CAction::CAction(const QString& internalName, const QIcon& icon, QObject* parent)
    : QAction(icon, internalName, parent), internalName_(internalName) {
  // The name stays fixed while the text is translated, so toolButton in the script queries can
  // find the button in any language.
  setObjectName(internalName);
}

CAction::~CAction() = default;

void CAction::connectSignals() const {
  // The method is const, yet the receiver of a connection must not be, hence the cast.
  // Qt::UniqueConnection makes a repeated call harmless; otherwise the slot would run twice per
  // signal.
  connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, const_cast<CAction*>(this),
          &CAction::slotLanguageChanged, Qt::UniqueConnection);
}

void CAction::disconnectSignals() const {
  disconnect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, const_cast<CAction*>(this),
             &CAction::slotLanguageChanged);
}

bool CAction::isAvailable() const { return true; }
QString CAction::getLabelText() const { return internalName_; }
bool CAction::isEnabledImpl() const { return true; }
bool CAction::isCheckedImpl() const { return false; }
void CAction::exec(bool) {}

void CAction::slotUpdate() {
  setText(getLabelText());
  setEnabled(isEnabledImpl());
  setVisible(isAvailable());
  // setChecked emits toggled but not triggered, so refreshing the mark does not execute the
  // action.
  if (isCheckable()) setChecked(isCheckedImpl());
}

void CAction::slotLanguageChanged() { setText(getLabelText()); }

CSceneAccessoryAction::CSceneAccessoryAction(const QString& internalName, const QIcon& icon, QObject* parent)
    : CAction(internalName, icon, parent) {}

void CSceneAccessoryAction::connectSignals() const {
  CAction::connectSignals();
  if (CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager()) {
    connect(manager, &CSceneAccessoryManager::accessoriesChanged, const_cast<CSceneAccessoryAction*>(this),
            &CAction::slotUpdate, Qt::UniqueConnection);
  }
}

void CSceneAccessoryAction::disconnectSignals() const {
  if (CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager()) {
    disconnect(manager, &CSceneAccessoryManager::accessoriesChanged, const_cast<CSceneAccessoryAction*>(this),
               &CAction::slotUpdate);
  }
  // The base part is undone even when there is no manager, just as it was connected without one.
  CAction::disconnectSignals();
}

bool CSceneAccessoryAction::isCheckedImpl() const {
  CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager();
  // One active accessory of this tool is enough to show the mark.
  return manager && manager->activeCount(toolName_) > 0;
}

void CSceneAccessoryAction::exec(bool) {
  // The check mark is not touched here; it follows when accessoriesChanged calls slotUpdate.
  if (CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager()) manager->activateAccessory(toolName_);
}
