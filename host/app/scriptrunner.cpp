#include "scriptrunner.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "mainwindow.h"
#include "velliqor/action.h"
#include "velliqor/core.h"
#include "velliqor/document.h"
#include "velliqor/pluginmanager.h"
#include "velliqor/tools.h"
#include "velliqor/workspace.h"

CScriptRunner::CScriptRunner(const QStringList& commands, CVelliqorCore& core, CPluginManagerEx& plugins,
                             CMainWindow& window)
    : commands_(commands), core_(core), plugins_(plugins), window_(window) {}

QStringList CScriptRunner::parse(const QString& text) {
  QStringList commands;
  for (QString command : text.split(QRegularExpression("[;\\n]"))) {
    command = command.trimmed();
    if (!command.isEmpty()) commands.append(command);
  }
  return commands;
}

void CScriptRunner::start() { QTimer::singleShot(0, this, &CScriptRunner::runNext); }

void CScriptRunner::runNext() {
  if (commands_.isEmpty()) return;
  const QString command = commands_.takeFirst();
  bool ok = false;
  try {
    ok = run(command);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "script: %s: %s\n", qPrintable(command), e.what());
  } catch (...) {
    std::fprintf(stderr, "script: %s: failed\n", qPrintable(command));
  }
  if (!ok) ++failures_;
  std::printf("%s %s\n", ok ? "ok" : "FAILED", qPrintable(command));
  std::fflush(stdout);
  if (command == QLatin1String("quit")) {
    QApplication::exit(failures_ == 0 ? 0 : 1);
    return;
  }
  QTimer::singleShot(0, this, &CScriptRunner::runNext);
}

bool CScriptRunner::run(const QString& command) {
  const QString verb = command.section(' ', 0, 0);
  const QString argument = command.section(' ', 1).trimmed();
  if (verb == QLatin1String("trigger")) return core_.actionManager()->triggerAction(argument);
  if (verb == QLatin1String("select-topic")) {
    bool number = false;
    const int index = argument.toInt(&number);
    CTopic* topic = number ? core_.workspace()->getCurrentDocument()->getTopicAt(index) : nullptr;
    if (!topic) return false;
    core_.workspace()->setCurrentTopicAndPage(topic, -1, -1, true);
    return true;
  }
  if (verb == QLatin1String("tool")) return core_.toolManager()->setActiveTool(argument);
  if (verb == QLatin1String("language")) {
    if (argument != QLatin1String("en") && argument != QLatin1String("ja")) return false;
    core_.setLanguage(argument);
    return true;
  }
  if (verb == QLatin1String("screenshot")) return !argument.isEmpty() && window_.grab().save(argument);
  if (verb == QLatin1String("uninstall")) return plugins_.uninstall(argument);
  return verb == QLatin1String("quit");
}
