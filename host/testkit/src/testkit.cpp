/*
 * Builds a complete host around a test and dismantles it again. The constructor redirects
 * settings, the plug-ins folder, logging and message boxes first, then creates the core, the main
 * window around its view and finally the plug-in manager, so that start-up already runs in the
 * redirected surroundings. The destructor ends these in a fixed order and only then releases the
 * process-wide hooks. Plug-ins enter through a copy in the temporary folder, which the manager
 * loads.
 */
#include "velliqor/testkit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

#include "velliqor/document.h"
#include "velliqor/gridhelper.h"
#include "velliqor/gui.h"
#include "velliqor/journal.h"
#include "velliqor/log.h"
#include "velliqor/offscreen.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"
#include "velliqor/action.h"

// The kit holds this as its first member, so the grid is read before the core exists and put back
// after everything else in the kit is gone.
CScopedGridSettings::CScopedGridSettings()
    : spacing_(CGridHelper::gridSpacing()), snap_(CGridHelper::isSnapEnabled()) {}

CScopedGridSettings::~CScopedGridSettings() {
  CGridHelper::setGridSpacing(spacing_);
  CGridHelper::setSnapEnabled(snap_);
}

// The cast also gives null when the running application is a plain QCoreApplication.
QApplication* CHostTestKit::application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

namespace {
std::unique_ptr<QApplication> makeApplication() {
  // Qt allows one application object per process, so a kit that finds one owns none.
  if (QCoreApplication::instance()) return nullptr;
  // Must be set before the QApplication is constructed, which is when Qt picks its platform
  // plug-in.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QApplication keeps a reference to argc and the argv pointer for its whole life.
  static int argc = 1;
  static char name[] = "velliqor-test";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}
}  // namespace

CHostTestKit::CHostTestKit() : CHostTestKit(Options()) {}

CHostTestKit::CHostTestKit(const Options& options) : ownApplication_(makeApplication()) {
  // The two formats have separate paths, and a path only affects QSettings objects created
  // afterwards, hence both calls before the core.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  CPluginManagerEx::setInstalledPluginsHome(pluginsDir_.path());
  CHostJournal::clear();
  CHostJournal::setEnabled(true);
  // This sink and the message box hook capture the kit, so the destructor has to remove both
  // before the members they write to disappear.
  CLogSystem::setSink([this](const QString& level, const QString& line) { logLines_.append(level + " " + line); });
  CMessageBoxHook::set([this](const CMessageBoxRecord& record) {
    messageBoxes_.append(record);
    return messageBoxAnswer_;
  });
  CHostOptions host;
  host.withWhiteboardTopic = options.whiteboardTopic;
  host.withSceneAccessories = options.sceneAccessories;
  core_ = std::make_unique<CVelliqorCore>(host);
  core_->multiMonitor()->setScreenGeometryOverride(options.screenGeometry);
  mainWindow_ = std::make_unique<QMainWindow>();
  mainWindow_->resize(1024, 768);
  mainWindow_->setCentralWidget(core_->view());
  core_->guiManager()->setMainWindow(mainWindow_.get());
  plugins_ = std::make_unique<CPluginManagerEx>();
}

CHostTestKit::~CHostTestKit() {
  // The host's shutdown order: documents, then the plug-ins, then the host's services.
  core_->shutDownDocuments();
  plugins_.reset();
  // The window became the view's parent through setCentralWidget and deletes the children it still
  // has, so the core goes first, while its view still exists.
  core_.reset();
  mainWindow_.reset();
  // Deferred deletions run while the hooks are still in place, so what they log or ask still
  // reaches this kit.
  processEvents();
  CMessageBoxHook::reset();
  CLogSystem::setSink(nullptr);
  CLogSystem::setLevel("INFO");
  CHostJournal::setEnabled(false);
  CHostJournal::clear();
  CPluginManagerEx::setInstalledPluginsHome(QString());
  // Null when the kit found an application already running; that one is left to its owner.
  if (ownApplication_) {
    releaseOffscreenScreens();
    ownApplication_.reset();
  }
}

QString CHostTestKit::builtLibrary(const QString& relativePath) {
  return QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/" + relativePath;
}

QString CHostTestKit::installPluginFile(const QString& libraryPath, const QString& packageFolder) {
  QDir folder(pluginsDir_.path());
  if (!packageFolder.isEmpty()) {
    folder.mkpath(packageFolder);
    folder.cd(packageFolder);
  }
  const QString target = folder.filePath(QFileInfo(libraryPath).fileName());
  // QFile::copy does not overwrite, so an earlier copy has to go first. A failed copy answers an
  // empty path.
  QFile::remove(target);
  return QFile::copy(libraryPath, target) ? target : QString();
}

namespace {
// Copies recursively and stops at the first failure, leaving what was copied so far. Files in the
// target with no counterpart in the source stay.
bool copyFolder(const QDir& from, const QDir& to) {
  if (!QDir().mkpath(to.path())) return false;
  for (const QFileInfo& entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = to.filePath(entry.fileName());
    const bool ok = entry.isDir() ? copyFolder(QDir(entry.filePath()), QDir(target))
                                  : (QFile::remove(target), QFile::copy(entry.filePath(), target));
    if (!ok) return false;
  }
  return true;
}
}  // namespace

IPlugin* CHostTestKit::installBuiltPackage(const QString& package, const QString& name, QString* errorText) {
  const QDir built(QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR")) + "/../plugins/" + package);
  const QDir target(pluginsDir_.path() + "/" + package);
  // A missing package and a failed copy give the same message; the loader runs only after a full
  // copy.
  if (!built.exists() || !copyFolder(built, target)) {
    if (errorText) *errorText = QStringLiteral("Cannot copy the package %1").arg(built.path());
    return nullptr;
  }
  return plugins_->loadPlugin(target.filePath("lib" + name + ".so"), errorText);
}

QStringList CHostTestKit::journal() const { return CHostJournal::entries(); }
void CHostTestKit::clearJournal() { CHostJournal::clear(); }

void CHostTestKit::refuseRegistration(const QString& actionName) {
  core_->actionManager()->setRefusedNames({actionName});
}

void CHostTestKit::setSceneAccessoriesEnabled(bool on) { core_->setSceneAccessoriesEnabled(on); }

void CHostTestKit::refusePrivilege(const QString& name) { core_->privilegeManager()->setAllowed(name, false); }

void CHostTestKit::removeWhiteboardTopic() { core_->workspace()->getCurrentDocument()->setWhiteboardTopic(nullptr); }

void CHostTestKit::setScreenGeometry(const QRect& geometry) { core_->multiMonitor()->setScreenGeometryOverride(geometry); }

void CHostTestKit::setLanguage(const QString& locale) { core_->setLanguage(locale); }

void CHostTestKit::processEvents() {
  // Deferred deletions are sent explicitly because processEvents alone leaves them waiting for an
  // event loop. The rounds catch follow-up work: a deleteLater called by a handler in the first
  // round is carried out at the start of the second.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}
