/*
 * Connects the tool to the host. setUp registers the action, requests its menu entry and hands
 * over one prototype item; tearDown withdraws the action, clears placed accessories and withdraws
 * the accessory. Both work by name, so the constants here must match the names that the action and
 * item classes give themselves.
 */
#include "dizuvururuplugin.h"

#include "dizuvururuaction.h"
#include "dizuvururuitem.h"
#include "velliqor/action.h"
#include "velliqor/pluginframe.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"

VELLIQOR_PLUGIN_VERIFICATION()

namespace {
const char* const kActionName = "tool.dizuvururu";
const char* const kToolName = "dizuvururu";
}  // namespace

bool CDizuvururuPlugIn::setUp() {
  const int registered =
      CVelliqor::getActionManager()->registerAction(boost::shared_ptr<CAction>(new CDizuvururuAction(nullptr)));
  CVelliqor::addActionToMenuUnder(QStringLiteral("menu.accessories"), QString::fromLatin1(kActionName));
  if (CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager()) {
    const boost::shared_ptr<CAbstractToolItem> prototype(new CDizuvururuItem);
    manager->registerAccessory(boost::shared_ptr<CToolGraphics>(new CToolGraphics(prototype)));
  }
  // Zero is the action manager's sign of success; a missing accessory manager does not change the
  // result.
  return registered == 0;
}

void CDizuvururuPlugIn::tearDown() {
  CVelliqor::getActionManager()->unregisterAction(QString::fromLatin1(kActionName));
  CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager();
  if (!manager) return;
  manager->deactivateAll(false);  // no set square stays placed
  manager->unregisterAccessory(QString::fromLatin1(kToolName));
}

QString CDizuvururuPlugIn::getID() const { return QStringLiteral("uk.co.veradoradivaruz.Dizuvururu Tool-1.0"); }

QString CDizuvururuPlugIn::getPluginName() const { return QStringLiteral("dizuvururu"); }
