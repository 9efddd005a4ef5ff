#include "velliqor/pluginmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSettings>

#include "libraryprobe.h"
#include "pluginstartguard.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/core.h"
#include "velliqor/externaldevice.h"
#include "velliqor/journal.h"
#include "velliqor/log.h"
#include "velliqor/settingsstore.h"
#include "velliqor/plugin.h"
#include "velliqor/topic.h"
#include "velliqor/document.h"
#include "velliqor/workspace.h"

#include <dlfcn.h>
#include <optional>
#include <typeinfo>

namespace {
QString& homeOverride() {
  static QString value;
  return value;
}

const char kInstalledKey[] = "plugins/installed";

bool settingsUsable() {
  return userSettingsUsable(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}
QStringList installedIds() { return settingsUsable() ? QSettings().value(kInstalledKey).toStringList() : QStringList(); }
// Unsaved, a plug-in hears of its installation again at the next start.
void setInstalledIds(const QStringList& ids) {
  const QString organization = QCoreApplication::organizationName();
  const QString application = QCoreApplication::applicationName();
  if (!settingsUsable() || saveUserSetting(organization, application, kInstalledKey, ids)) return;
  CLogSystem::write("WARN", QStringLiteral("The installed plug-ins cannot be written to %1")
                                .arg(userSettingsFile(organization, application)));
}

QString refusal(const QString& file, const QString& why) {
  return QStringLiteral("Plug-in %1 refused: %2").arg(file, why);
}

// Packages may carry ordinary libraries of their own beside the plug-in: no plug-in metadata, and the
// library loads. A file without metadata that does not load (garbage, empty) is a broken plug-in:
// errorText gets the dynamic loader's reason.
bool isOrdinaryLibrary(const QString& file, QString* errorText) {
  if (!libraryFileDefect(file).isEmpty() || !QPluginLoader(file).metaData().isEmpty()) return false;
  const CLibraryHandle library(file);
  if (library.isOpen()) return true;
  *errorText = refusal(file, library.error());
  return false;
}

// Drops the plug-in's device entry before the object goes.
void forgetDevice(IPlugin* plugin) {
  auto* provider = static_cast<IExternalDeviceProvider*>(plugin->qt_metacast("IExternalDeviceProvider"));
  if (provider && CVelliqorCore::instance()) CVelliqorCore::instance()->removeExternalDevice(provider);
}
// The library whose code defines the page type of topic (canonical path; empty when unknown).
QString definingLibrary(const CTopic* topic) {
  Dl_info info{};
  if (!dladdr(&typeid(*topic), &info) || !info.dli_fname) return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

// Pages of a type that the library defines cannot outlive the plug-in: they close first, the way a
// page the user closes does (the current one is left, then each is destroyed), and the whiteboard
// is shown when the current page was among them.
void closePagesOf(const QString& file) {
  CVelliqorCore* core = CVelliqorCore::instance();
  CWorkspace* workspace = core ? core->workspace() : nullptr;
  CDocument* document = workspace ? workspace->getCurrentDocument() : nullptr;
  const QString library = QFileInfo(file).canonicalFilePath();
  if (!document || library.isEmpty()) return;
  for (int i = document->getTopicCount() - 1; i >= 0; --i) {
    if (definingLibrary(document->getTopicAt(i)) != library) continue;
    CHostJournal::record("closePage " + document->getTopicAt(i)->typeName());
    workspace->deleteTopic(i);
  }
  if (workspace->getCurrentTopic()) return;
  CTopic* next = document->getWhiteboardTopic() ? document->getWhiteboardTopic() : document->getTopicAt(0);
  if (!next) return;
  try {
    workspace->setCurrentTopicAndPage(next, -1, -1, true);
  } catch (...) {
  }
}
}  // namespace

const char* velliqorPluginVerificationData() { return VELLIQOR_PLUGIN_VERIFICATION_DATA; }

CPluginManagerEx::CPluginManagerEx() = default;

CPluginManagerEx::~CPluginManagerEx() { tearDownAll(); }

QString CPluginManagerEx::getInstalledPluginsHome() {
  if (!homeOverride().isEmpty()) return homeOverride();
  const QByteArray fromEnvironment = qgetenv("ZAMO_PLUGIN_DIR");
  if (!fromEnvironment.isEmpty()) return QDir(QString::fromLocal8Bit(fromEnvironment)).absolutePath();
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../plugins");
}

// Absolute, because the plug-in loader reads a relative file name as a library name to search for.
void CPluginManagerEx::setInstalledPluginsHome(const QString& folder) {
  homeOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QStringList CPluginManagerEx::findPluginFiles(const QString& folder) {
  QStringList files;
  const QDir home(folder);
  const QStringList pattern = {"lib*.so"};
  for (const QString& name : home.entryList(pattern, QDir::Files, QDir::Name)) files.append(home.filePath(name));
  for (const QString& package : home.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QDir sub(home.filePath(package));
    for (const QString& name : sub.entryList(pattern, QDir::Files, QDir::Name)) files.append(sub.filePath(name));
  }
  return files;
}

IPlugin* CPluginManagerEx::loadPlugin(const QString& file, QString* errorText) {
  auto refuse = [&](const QString& why) -> IPlugin* {
    if (errorText) *errorText = refusal(file, why);
    return nullptr;
  };
  const QString defect = libraryFileDefect(file);
  if (!defect.isEmpty()) return refuse(defect);
  auto loader = std::make_unique<QPluginLoader>(file);
  loader->setLoadHints(loader->loadHints() | QLibrary::ResolveAllSymbolsHint);
  const QString iid = loader->metaData().value("IID").toString();
  if (iid.isEmpty()) return refuse(QStringLiteral("it is not a Qt plug-in (%1)").arg(loader->errorString()));
  if (iid != QLatin1String(VELLIQOR_PLUGIN_IID)) {
    return refuse(QStringLiteral("interface id \"%1\" differs from \"%2\"").arg(iid, VELLIQOR_PLUGIN_IID));
  }
  // The loader's own words when the library does not load at all or lacks the text.
  CLibraryHandle library(file);
  using Verification = const char* (*)();
  auto verification = reinterpret_cast<Verification>(library.symbol("qt_plugin_query_verification_data"));
  if (!verification) return refuse(library.error());
  const QByteArray text = verification();
  if (text != velliqorPluginVerificationData()) {
    return refuse(QStringLiteral("verification text \"%1\" differs from the host's \"%2\"")
                      .arg(QString::fromUtf8(text).replace('\n', "\\n"),
                           QString::fromUtf8(velliqorPluginVerificationData()).replace('\n', "\\n")));
  }
  QObject* instance = loader->instance();
  if (!instance) return refuse(loader->errorString());
  auto* plugin = qobject_cast<IPlugin*>(instance);
  if (!plugin) {
    delete instance;
    loader->unload();
    return refuse(QStringLiteral("its object does not answer the interface id"));
  }
  const QString id = plugin->getID();
  if (const QString loadedFrom = fileOfPlugin(id, instance); !loadedFrom.isEmpty()) {
    // A copy of a plug-in that runs already, or a link to it: started twice it would set up twice.
    // The same library answers with the same object, which stays with the first loader.
    if (!isLoadedInstance(instance)) loader->unload();
    return refuse(QStringLiteral("plug-in \"%1\" is loaded already from %2").arg(id, loadedFrom));
  }
  plugins_.append({file, plugin, false});
  loaders_.push_back(std::move(loader));
  CHostJournal::record("loaded " + plugin->getID());
  return plugin;
}

QString CPluginManagerEx::fileOfPlugin(const QString& pluginId, const QObject* instance) const {
  for (const LoadedPlugin& loaded : plugins_) {
    const bool sameId = !pluginId.isEmpty() && loaded.plugin->getID() == pluginId;
    if (sameId || loaded.plugin == instance) return loaded.file;
  }
  return QString();
}

bool CPluginManagerEx::isLoadedInstance(const QObject* instance) const {
  for (const LoadedPlugin& loaded : plugins_) {
    if (loaded.plugin == instance) return true;
  }
  return false;
}

void CPluginManagerEx::loadAll() {
  if (!startGuard_) startGuard_ = std::make_unique<CPluginStartGuard>();
  for (const QString& file : findPluginFiles(getInstalledPluginsHome())) {
    QString error;
    const QString leftOut = startGuard_->leftOutReason(file);
    if (!leftOut.isEmpty()) {
      reportError(QStringLiteral("Plug-in %1 left out: %2").arg(file, leftOut));
      continue;
    }
    const CPluginStartGuard::Mark underWay(file, CPluginStartGuard::Stage::Loading);
    if (isOrdinaryLibrary(file, &error)) {
      CLogSystem::write("DEBUG", QStringLiteral("%1 is not a plug-in; left alone").arg(file));
      continue;
    }
    if (error.isEmpty() && loadPlugin(file, &error)) continue;
    reportError(error);
  }
}

void CPluginManagerEx::reportError(const QString& error) {
  errors_.append(error);
  CLogSystem::write("ERROR", error);
}

void CPluginManagerEx::setUpAll() {
  QStringList installed = installedIds();
  for (LoadedPlugin& loaded : plugins_) {
    const CPluginStartGuard::Mark underWay(loaded.file, CPluginStartGuard::Stage::Starting);
    const QString id = loaded.plugin->getID();
    if (!installed.contains(id)) {
      CHostJournal::record("onInstallation " + id);
      loaded.plugin->onInstallation();
      installed.append(id);
    }
  }
  setInstalledIds(installed);
  for (LoadedPlugin& loaded : plugins_) {
    if (loaded.isSetUp) continue;
    const CPluginStartGuard::Mark underWay(loaded.file, CPluginStartGuard::Stage::Starting);
    QString why;
    if (!loaded.plugin->initialize(&why)) {
      reportError(QStringLiteral("Plug-in %1 could not start: %2").arg(loaded.file, why));
      continue;
    }
    CHostJournal::record("setUp " + loaded.plugin->getID());
    loaded.isSetUp = true;
    loaded.setUpResult = loaded.plugin->setUp();
  }
  connect(CControlSignalSource::get(), &CControlSignalSource::signalLanguageChanged, this,
          &CPluginManagerEx::retranslate, Qt::UniqueConnection);
}

// The language told at start-up is part of the start: a plug-in that ends the host there is marked.
void CPluginManagerEx::retranslate(const QString& locale, bool initial) {
  for (const LoadedPlugin& loaded : plugins_) {
    if (!loaded.isSetUp) continue;
    std::optional<CPluginStartGuard::Mark> underWay;
    if (initial) underWay.emplace(loaded.file, CPluginStartGuard::Stage::Starting);
    loaded.plugin->retranslatePluginUi(locale, initial);
  }
}

bool CPluginManagerEx::uninstall(const QString& pluginId) {
  for (int i = 0; i < plugins_.size(); ++i) {
    IPlugin* plugin = plugins_[i].plugin;
    if (plugin->getID() != pluginId) continue;
    const bool wasSetUp = plugins_[i].isSetUp;
    closePagesOf(plugins_[i].file);
    // The plug-in still has everything it set up when it hears of its removal.
    CHostJournal::record("onUninstallation " + pluginId);
    plugin->onUninstallation();
    if (wasSetUp) {
      CHostJournal::record("tearDown " + pluginId);
      plugin->tearDown();
    }
    QStringList installed = installedIds();
    installed.removeAll(pluginId);
    setInstalledIds(installed);
    plugins_.removeAt(i);
    forgetDevice(plugin);
    delete plugin;
    return true;
  }
  return false;
}

IPlugin* CPluginManagerEx::findPlugin(const QString& pluginId) const {
  for (const LoadedPlugin& loaded : plugins_) {
    if (loaded.plugin->getID() == pluginId) return loaded.plugin;
  }
  return nullptr;
}

void CPluginManagerEx::closePluginPages() {
  for (int i = plugins_.size() - 1; i >= 0; --i) {
    const CPluginStartGuard::Mark underWay(plugins_[i].file, CPluginStartGuard::Stage::Stopping);
    closePagesOf(plugins_[i].file);
  }
}

void CPluginManagerEx::tearDownAll() {
  while (!plugins_.isEmpty()) {
    LoadedPlugin loaded = plugins_.takeLast();
    const CPluginStartGuard::Mark underWay(loaded.file, CPluginStartGuard::Stage::Stopping);
    if (loaded.isSetUp) {
      CHostJournal::record("tearDown " + loaded.plugin->getID());
      loaded.plugin->tearDown();
    }
    // The libraries stay loaded until the process ends: objects they made (actions, topics) may
    // still be destroyed by the host after this.
    forgetDevice(loaded.plugin);
    delete loaded.plugin;
  }
}
