/*
 * Gives the host a menu action with its id, icon, tool name and translated label, and works out
 * from the view's mode and the accessory manager whether it can be used now.
 */
#include "dizuvururuaction.h"

#include <QIcon>

#include "velliqor/log.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

CDizuvururuAction::CDizuvururuAction(QObject* parent)
    : CSceneAccessoryAction(QStringLiteral("tool.dizuvururu"),
                            QIcon(QStringLiteral(":/uk.co.korvane-software.dizuvururu_icon.png")), parent) {
  setToolName(QStringLiteral("dizuvururu"));
}

QString CDizuvururuAction::getLabelText() const { return tr("Reverurerodori"); }

bool CDizuvururuAction::isAvailable() const {
  VELLIQOR_TRACE_SCOPE(".\\geodreieckaction", "CDizuvururuAction::isAvailable");
  if (CVelliqor::getView()->liveDesktopMode()) return false;
  const CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager();
  // Without a manager the action is unavailable; otherwise the manager decides, asked by the tool
  // name the item reports.
  return manager && manager->canActivateNewAccessory(QStringLiteral("dizuvururu"));
}
