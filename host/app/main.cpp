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
#include "winsys/runtime.h"

namespace {
int runHost(QApplication& app, const QCommandLineParser& options) {
  if (options.isSet("log-level")) CLogSystem::setLevel(options.value("log-level"));
  if (options.isSet("plugin-dir")) CPluginManagerEx::setInstalledPluginsHome(options.value("plugin-dir"));
  QList<ScriptCommand> script;
  if (options.isSet("script")) {
    const QString text = options.value("script");
    if (text.startsWith('@')) {
      QFile file(text.mid(1));
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read the script %s\n", qPrintable(file.fileName()));
        return 2;
      }
      // A script file's lines are checked as the standard input's are.
      CScriptInput lines;
      const QByteArray bytes = file.readAll();
      script = lines.take(bytes.constData(), static_cast<std::size_t>(bytes.size())) + lines.finish();
    } else {
      // "-": the commands come on the standard input as they are written.
      script = scriptCommands(text == QLatin1String("-") ? QStringLiteral("wait 0") : text);
    }
  }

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
    reportPluginErrors(plugins.errors(), &window, script.isEmpty());
    std::unique_ptr<CScriptRunner> runner;
    if (!script.isEmpty()) {
      runner = std::make_unique<CScriptRunner>(script, core, plugins, window);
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
