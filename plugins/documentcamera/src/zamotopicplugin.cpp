/*
 * Connects the camera to the host. Setting up registers the open action, lists it under the Insert
 * menu and adds the plug-in as an external device; tearing down unregisters the action by name.
 * Installation, removal and the about box are handed to free functions.
 */
#include "zamotopicplugin.h"

#include <boost/shared_ptr.hpp>

#include "aboutappwnd.h"
#include "controlinstallation.h"
#include "packagepaths.h"
#include "velliqor/action.h"
#include "velliqor/pluginframe.h"
#include "velliqor/velliqor.h"
#include "videoplayerproxy.h"
#include "zamoopenaction.h"

VELLIQOR_PLUGIN_VERIFICATION()

// The player link goes with the plug-in object, while the application still runs.
CZamoOhcTopicPlugIn::~CZamoOhcTopicPlugIn() { VideoPlayerProxy::releaseInstance(); }

QString CZamoOhcTopicPlugIn::getID() const { return QLatin1String(zamopaths::kPluginId); }

QIcon CZamoOhcTopicPlugIn::getPluginIcon() const { return QIcon(QStringLiteral(":images/zamodevice.png")); }

QPixmap CZamoOhcTopicPlugIn::getIcon() const {
  return QPixmap(CVelliqor::getResourceFilePath(QStringLiteral("builtingui/workspace/documentcamera.png")));
}

bool CZamoOhcTopicPlugIn::setUp() {
  CAction* action = new CZamoOhcOpenAction(nullptr);
  // The action has no QObject parent, so shared pointers alone own it; this one keeps the raw
  // pointer usable until setUp returns.
  const boost::shared_ptr<CAction> pointer(action);
  CVelliqor::getActionManager()->registerAction(pointer);
  CVelliqor::addActionToMenuUnder(QStringLiteral("menu.insert"), action->getInternalName());
  CVelliqor::addExternalDeviceIntoWorkspace(this);
  return true;
}

void CZamoOhcTopicPlugIn::tearDown() { CVelliqor::getActionManager()->unregisterAction(QStringLiteral("zamo.open")); }

bool CZamoOhcTopicPlugIn::showAbout(QWidget* parent) { return showAboutAppWnd(parent); }

// The leading :: picks the free function; without it the method would call itself endlessly.
void CZamoOhcTopicPlugIn::writeRegistrationScripts() { ::writeRegistrationScripts(); }

void CZamoOhcTopicPlugIn::onInstallation() { installControl(); }

void CZamoOhcTopicPlugIn::onUninstallation() { uninstallControl(); }
