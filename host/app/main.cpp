// The whiteboard host: loads the installed plug-ins and runs the board, by hand or by script.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <memory>

#include "com/init.h"
#include "mainwindow.h"
#include "qtglue/message_box.h"
#include "qtglue/native_windows.h"
#include "resources.h"
#include "scriptrunner.h"
#include "velliqor/core.h"
#include "velliqor/log.h"
#include "velliqor/offscreen.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/pluginreport.h"
#include "winsys/regular_file.h"
#include "winsys/runtime.h"

namespace {
// Opens the script file; null when it is open, else why not.
const char* openScript(const QString& path, winsys::UniqueFd& file) {
  switch (winsys::openRegularFile(QFile::encodeName(path).toStdString(), file)) {
    case winsys::OpenResult::Opened: return nullptr;
    case winsys::OpenResult::Missing: return "no such file";
    case winsys::OpenResult::Refused: return "not a regular file";
    case winsys::OpenResult::Failed: break;
  }
  return "it cannot be opened";
}

int runHost(QApplication& app, const QCommandLineParser& options) {
  if (options.isSet("log-level")) CLogSystem::setLevel(options.value("log-level"));
  if (options.isSet("plugin-dir")) CPluginManagerEx::setInstalledPluginsHome(options.value("plugin-dir"));
  QList<ScriptCommand> script;
  winsys::UniqueFd scriptFile;
  if (options.isSet("script")) {
    const QString text = options.value("script");
    if (text.startsWith('@')) {
      // A script file's lines are checked as the standard input's are, read a piece at a time as the
      // script goes on: only a regular file, so that neither a pipe nor a device holds the host up.
      if (const char* why = openScript(text.mid(1), scriptFile)) {
        std::fprintf(stderr, "Cannot read the script %s: %s\n", qPrintable(text.mid(1)), why);
        return 2;
      }
    } else {
      // "-": the commands come on the standard input as they are written.
      script = scriptCommands(text == QLatin1String("-") ? QStringLiteral("wait 0") : text);
    }
  }
  const bool scripted = !script.isEmpty() || scriptFile;

  // Plug-ins create in-process objects on this (the GUI) thread.
  com::ScopedInit com;
  CVelliqorCore core;
  CPluginManagerEx plugins;
  int result = 0;
  {
    CMainWindow window(core, plugins);
    plugins.loadAll();
    plugins.setUpAll();
    core.announceLanguage();
    // Without a window manager, maximised is only a wish: the window takes the screen's free area.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    reportPluginErrors(plugins.errors(), &window, !scripted);
    std::unique_ptr<CScriptRunner> runner;
    if (scripted) {
      runner = std::make_unique<CScriptRunner>(script, core, plugins, window);
      if (scriptFile) runner->read(std::move(scriptFile));
      runner->start();
      if (options.value("script") == QLatin1String("-")) runner->follow(0);
    }
    result = app.exec();
    // Pages go first, while every plug-in is still set up: they may send their last requests. Each
    // plug-in's pages close on their own, so that one that ends the host there is known.
    plugins.closePluginPages();
    core.shutDownDocuments();
    plugins.tearDownAll();
  }
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  // Build step: write the host's resource pictures and stop.
  if (argc == 3 && QByteArray(argv[1]) == "--make-resources") return writeHostResources(argv[2]) ? 0 : 1;
  // A reader of the script's answers that went away must not end the host: a write to it fails instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  // Objects that crashed programs left behind would stay for ever.
  winsys::removeStaleRuntimeObjects();

  int result = 0;
  {
    qtglue::preferX11Platform();
    QApplication app(argc, argv);
    // Boxes of the system's libraries (the plug-ins' transport errors among them) are Qt boxes.
    qtglue::installQtMessageBoxSink();
    // The camera page brings the player's window to the front through the windows layer.
    qtglue::NativeWindows nativeWindows;
    QCommandLineParser options;
    options.setApplicationDescription("Whiteboard host");
    options.addHelpOption();
    options.addOption({"script", "Commands separated by ';' (or @file, or - for the standard input) to run instead of waiting for a person.", "commands"});
    options.addOption({"plugin-dir", "Folder of the installed plug-ins.", "folder"});
    options.addOption({"log-level", "TRACE, DEBUG, INFO, WARN or ERROR.", "level"});
    options.process(app);
    result = runHost(app, options);
    releaseOffscreenScreens();
  }
  // A player killed meanwhile leaves its objects too: they go with the host, not at its next start.
  winsys::removeStaleRuntimeObjects();
  return result;
}
