#pragma once
// A host for plug-in tests: an offscreen application, a running host core with its main window, a temporary
// installed-plug-ins folder and settings, a journal of host calls, captured message boxes and the
// switches that tests need to vary.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "velliqor/core.h"
#include "velliqor/messagebox.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginmanager.h"
#include "winsys/message_box.h"

class QApplication;
class QMainWindow;

// A signal connection that ends with the scope: for tests that connect lambdas capturing locals to
// process-wide senders such as CControlSignalSource.
class CScopedConnection {
public:
  explicit CScopedConnection(QMetaObject::Connection connection) : connection_(connection) {}
  ~CScopedConnection() { QObject::disconnect(connection_); }
  CScopedConnection(const CScopedConnection&) = delete;
  CScopedConnection& operator=(const CScopedConnection&) = delete;

private:
  QMetaObject::Connection connection_;
};

// Keeps the board's grid (spacing, snapping: process-wide host settings) while alive, and puts it
// back at the end.
class CScopedGridSettings {
public:
  CScopedGridSettings();
  ~CScopedGridSettings();
  CScopedGridSettings(const CScopedGridSettings&) = delete;
  CScopedGridSettings& operator=(const CScopedGridSettings&) = delete;

private:
  double spacing_;
  bool snap_;
};

class CHostTestKit {
public:
  struct Options {
    bool whiteboardTopic = true;
    bool sceneAccessories = true;
    QRect screenGeometry = QRect(0, 0, 1024, 768);
  };

  CHostTestKit();
  explicit CHostTestKit(const Options& options);
  ~CHostTestKit();
  CHostTestKit(const CHostTestKit&) = delete;
  CHostTestKit& operator=(const CHostTestKit&) = delete;

  // The offscreen application: made by the first kit that finds none, and ended with it.
  static QApplication* application();

  CVelliqorCore& core() { return *core_; }
  // The host's main window (1024 x 768, not shown): the board view is its central widget.
  QMainWindow& mainWindow() { return *mainWindow_; }
  CPluginManagerEx& pluginManager() { return *plugins_; }

  QString pluginsFolder() const { return pluginsDir_.path(); }
  QString settingsFolder() const { return settingsDir_.path(); }
  // The private runtime folder of this test process (set up by the shared test main).
  static QString runtimeFolder() { return QString::fromLocal8Bit(qgetenv("ZAMO_RUNTIME_DIR")); }
  // Copies a built library into the plug-ins folder (into packageFolder when given); answers the
  // copy's path.
  QString installPluginFile(const QString& libraryPath, const QString& packageFolder = QString());
  // Path of a library in the build's library folder (ZAMO_LIB_DIR).
  static QString builtLibrary(const QString& relativePath);
  // Copies a package folder as the build made it (<build>/plugins/<package>: the plug-in, its
  // translations, whatever else it ships) into the plug-ins folder and loads its plug-in library
  // lib<name>.so through the real loader. Null (and the loader's message in errorText) on refusal.
  IPlugin* installBuiltPackage(const QString& package, const QString& name, QString* errorText = nullptr);

  QStringList journal() const;
  void clearJournal();
  // Lines written through the host's logging.
  QStringList logLines() const { return logLines_; }

  // Host message boxes are not shown: they are recorded and answered with messageBoxAnswer.
  QList<CMessageBoxRecord> messageBoxes() const { return messageBoxes_; }
  void setMessageBoxAnswer(int button) { messageBoxAnswer_ = button; }
  // Boxes of the system's libraries (wox::messageBox, MessageBoxA/W, the transport's errors) are
  // recorded too, and answered IDOK.
  std::vector<winsys::MessageBoxRequest> systemMessageBoxes() const { return systemMessageBoxes_.boxes(); }

  // Switches.
  void refuseRegistration(const QString& actionName = QStringLiteral("*"));
  void setSceneAccessoriesEnabled(bool on);
  void refusePrivilege(const QString& name);
  void removeWhiteboardTopic();
  void setScreenGeometry(const QRect& geometry);
  void setLanguage(const QString& locale);

  // Runs the event loop until nothing is left to do (deferred deletions included).
  static void processEvents();

private:
  CScopedGridSettings grid_;
  std::unique_ptr<QApplication> ownApplication_;
  QTemporaryDir pluginsDir_;
  QTemporaryDir settingsDir_;
  std::unique_ptr<CVelliqorCore> core_;
  std::unique_ptr<QMainWindow> mainWindow_;
  std::unique_ptr<CPluginManagerEx> plugins_;
  QStringList logLines_;
  QList<CMessageBoxRecord> messageBoxes_;
  int messageBoxAnswer_ = QMessageBox::Ok;
  winsys::RecordingMessageBoxSink systemMessageBoxes_;
  winsys::ScopedMessageBoxSink systemMessageBoxScope_{systemMessageBoxes_};
};
