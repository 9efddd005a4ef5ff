#include "scriptrunner.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <unistd.h>

#include "mainwindow.h"
#include "scriptqueries.h"
#include "velliqor/action.h"
#include "velliqor/core.h"
#include "velliqor/document.h"
#include "velliqor/plugin.h"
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

void CScriptRunner::start() { scheduleNext(0); }

void CScriptRunner::scheduleNext(int delayMs) {
  due_ = true;
  QTimer::singleShot(delayMs, this, &CScriptRunner::runNext);
}

void CScriptRunner::follow(int fd) {
  input_ = fd;
  inputNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(inputNotifier_, &QSocketNotifier::activated, this, &CScriptRunner::takeInput);
}

void CScriptRunner::takeInput() {
  char buffer[4096];
  const ssize_t count = ::read(input_, buffer, sizeof buffer);
  if (count <= 0) {
    inputNotifier_->setEnabled(false);
    return;
  }
  pendingInput_.append(buffer, static_cast<int>(count));
  const int end = pendingInput_.lastIndexOf('\n');
  if (end < 0) return;
  commands_ += parse(QString::fromUtf8(pendingInput_.left(end)));
  pendingInput_.remove(0, end + 1);
  if (!due_ && !commands_.isEmpty()) scheduleNext(0);
}

void CScriptRunner::runNext() {
  due_ = false;
  if (commands_.isEmpty()) return;
  const QString command = commands_.takeFirst();
  if (ink_.isWaiting(command)) {
    commands_.prepend(command);
    QTimer::singleShot(50, this, &CScriptRunner::runNext);
    return;
  }
  // The next command is due before this one runs: a command that opens a modal dialog waits in
  // the dialog's own event loop, where the next command can answer it. A command given later on
  // the input is scheduled when it arrives.
  const int delay = command.startsWith(QLatin1String("wait ")) ? qMax(0, command.section(' ', 1).toInt()) : 0;
  if (command != QLatin1String("quit") && (!commands_.isEmpty() || (input_ >= 0 && delay > 0))) scheduleNext(delay);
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
  if (command == QLatin1String("quit")) QApplication::exit(failures_ == 0 ? 0 : 1);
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
  if (verb == QLatin1String("close-page")) return core_.workspace()->closeCurrentTopic();
  if (verb == QLatin1String("tool")) return core_.toolManager()->setActiveTool(argument);
  if (verb == QLatin1String("language")) {
    if (argument != QLatin1String("en") && argument != QLatin1String("ja")) return false;
    core_.setLanguage(argument);
    return true;
  }
  if (verb == QLatin1String("screenshot")) return !argument.isEmpty() && window_.grab().save(argument);
  if (verb == QLatin1String("page") || verb == QLatin1String("where") || verb == QLatin1String("box") ||
      verb == QLatin1String("page-number")) {
    const QString answer = verb == QLatin1String("page")          ? describeCurrentPage(core_)
                           : verb == QLatin1String("box")         ? describeMessageBox()
                           : verb == QLatin1String("page-number") ? describePageNumber(window_)
                                                                  : locateOnScreen(argument, window_);
    if (answer.isEmpty()) return false;
    std::printf("%s %s\n", qPrintable(command), qPrintable(answer));
    return true;
  }
  if (verb == QLatin1String("uninstall")) return plugins_.uninstall(argument);
  if (verb == QLatin1String("about") || verb == QLatin1String("settings")) {
    IPlugin* plugin = plugins_.findPlugin(argument);
    if (!plugin) return false;
    if (verb == QLatin1String("about")) return plugin->hasAbout() && plugin->showAbout(&window_);
    return plugin->hasSettingsUi() && (plugin->showSettingsUi(&window_), true);
  }
  if (verb == QLatin1String("dialog")) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    if (argument == QLatin1String("accept")) dialog->accept();
    else if (argument == QLatin1String("reject")) dialog->reject();
    else return false;
    return true;
  }
  if (verb == QLatin1String("wait")) return argument.toInt() >= 0;
  if (CInkScriptCommands::handles(verb)) return ink_.run(verb, argument);
  return verb == QLatin1String("quit");
}
