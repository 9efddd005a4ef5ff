/*
 * Gives plug-ins a base with plain default answers, so that a subclass overrides only what it
 * needs. Properties and the enabled flag are merely stored here.
 */
#include "velliqor/plugin.h"

CAbstractPlugin::CAbstractPlugin(QObject* parent) : IPlugin(parent) {}
CAbstractPlugin::~CAbstractPlugin() = default;

// CPluginManagerEx stores this result but counts the plug-in as set up either way, so tearDown
// follows even after false.
bool CAbstractPlugin::setUp() { return true; }
void CAbstractPlugin::tearDown() {}
// An empty id is left out of the manager's search for a plug-in with the same id; only the object
// itself is compared then.
QString CAbstractPlugin::getID() const { return QString(); }
bool CAbstractPlugin::initialize(QString*) { return true; }
QString CAbstractPlugin::getPluginName() const { return getID(); }
QString CAbstractPlugin::getPluginDescription() const { return QString(); }
QIcon CAbstractPlugin::getPluginIcon() const { return QIcon(); }
bool CAbstractPlugin::isEnabled() const { return enabled_; }
void CAbstractPlugin::setEnabled(bool on) { enabled_ = on; }
bool CAbstractPlugin::hasSettingsUi() const { return false; }
bool CAbstractPlugin::showSettingsUi(QWidget*) { return false; }
bool CAbstractPlugin::hasAbout() const { return false; }
bool CAbstractPlugin::showAbout(QWidget*) { return false; }
bool CAbstractPlugin::hasHelp() const { return false; }
bool CAbstractPlugin::showHelp(QWidget*) { return false; }
QVariant CAbstractPlugin::getPropertyValue(const QString& name) const { return properties_.value(name); }
QStringList CAbstractPlugin::getPropertyNames() const { return properties_.keys(); }
bool CAbstractPlugin::setPropertyValue(const QString& name, const QVariant& value) {
  properties_[name] = value;
  return true;
}
void CAbstractPlugin::onInstallation() {}
void CAbstractPlugin::onUninstallation() {}
void CAbstractPlugin::retranslatePluginUi(const QString&, bool) {}
