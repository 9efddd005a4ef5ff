/*
 * Runs script commands one at a time on the Qt event loop and writes their answers to the standard
 * output. Commands come from the constructor's list, from a followed descriptor or from a regular
 * file read in pieces; both readers feed the same splitter, lines_, and hand its commands to
 * append. runNext takes the head of the queue, schedules its successor and only then executes the
 * command through run. read merely stores the file, so start is needed to set the chain going.
 * Once an answer cannot be written, ended_ stops all further work for good.
 */
#include "scriptrunner.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

CScriptRunner::CScriptRunner(const QList<ScriptCommand>& commands, CVelliqorCore& core, CPluginManagerEx& plugins,
                             CMainWindow& window)
    : commands_(commands), core_(core), plugins_(plugins), window_(window) {}

// Works with an empty queue too: the first runNext then reads the first piece of the file, if
// there is one.
void CScriptRunner::start() { scheduleNext(0); }

void CScriptRunner::scheduleNext(int delayMs) {
  due_ = true;
  QTimer::singleShot(delayMs, this, &CScriptRunner::runNext);
}

void CScriptRunner::follow(int fd) {
  input_ = fd;
  // The notifier is a child of the runner and goes with it. The descriptor stays the caller's:
  // nothing here closes it.
  inputNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(inputNotifier_, &QSocketNotifier::activated, this, &CScriptRunner::takeInput);
}

void CScriptRunner::takeInput() {
  char buffer[64 * 1024];
  const ssize_t count = ::read(input_, buffer, sizeof buffer);
  // These two errors only mean that there is nothing to read yet; the notifier fires again when
  // there is.
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    // At its end a descriptor stays readable, so a notifier left enabled would fire without pause.
    inputNotifier_->setEnabled(false);
    append(lines_.finish());
    return;
  }
  append(lines_.take(buffer, static_cast<std::size_t>(count)));
}

void CScriptRunner::read(winsys::UniqueFd file) { file_ = std::move(file); }

void CScriptRunner::readPiece() {
  char buffer[64 * 1024];
  ssize_t count = 0;
  // No notifier watches the regular file, so an interrupted read is repeated on the spot;
  // returning would leave nobody to try again.
  do {
    count = ::read(file_.get(), buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count < 0) std::fprintf(stderr, "script: the script cannot be read on: %s\n", std::strerror(errno));
  if (count <= 0) {
    // Closes the file and makes moreToCome depend on the queue alone. A read error takes this path
    // too, after its message, so commands read before it still run.
    file_.reset();
    append(lines_.finish());
    return;
  }
  append(lines_.take(buffer, static_cast<std::size_t>(count)));
  // If the piece did bring commands, append has set due_ already. A line longer than the 65536
  // bytes of the buffer is the case that brings none.
  if (!due_) scheduleNext(0);  // no command came of this piece: the next one is read
}

void CScriptRunner::append(const QList<ScriptCommand>& commands) {
  if (ended_) return;
  commands_ += commands;
  // While due_ is set, the scheduled runNext will find the new commands itself; scheduling again
  // would start a second chain of calls.
  if (!due_ && !commands_.isEmpty()) scheduleNext(0);
}

void CScriptRunner::runNext() {
  // Cleared first, so that readPiece and append, reached from here, can schedule the next call.
  due_ = false;
  if (ended_) return;
  if (commands_.isEmpty()) {
    if (file_) readPiece();
    return;
  }
  // A copy, not a reference into the queue: a modal dialog's event loop can call runNext again and
  // take further entries while this command still runs.
  const ScriptCommand next = commands_.takeFirst();
  if (next.refused()) {
    // A refused line never reaches run, but it counts as a failure and so changes the exit code of
    // quit.
    ++failures_;
    if (answer(QStringLiteral("FAILED ") + next.refusal) && moreToCome()) scheduleNext(0);
    return;
  }
  const QString& command = next.text;
  if (ink_.isWaiting(command)) {
    // The command goes back to the front so that the order holds, and is tried again every 50 ms
    // until ink_ no longer waits.
    commands_.prepend(next);
    QTimer::singleShot(50, this, &CScriptRunner::runNext);
    return;
  }
  // The next command is due before this one runs: a command that opens a modal dialog waits in
  // the dialog's own event loop, where the next command can answer it. A command given later on
  // the input is scheduled when it arrives.
  const int delay = command.startsWith(QLatin1String("wait ")) ? qMax(0, command.section(' ', 1).toInt()) : 0;
  // With a followed input the queue may be empty after a wait. Scheduling anyway sets due_, so a
  // command that arrives during the pause is held until the pause is over.
  if (command != QLatin1String("quit") && (moreToCome() || (input_ >= 0 && delay > 0))) scheduleNext(delay);
  bool ok = false;
  QString failure;
  try {
    // An exception leaves ok false, so the command is answered FAILED and nothing is thrown
    // through Qt's event loop.
    ok = run(command, failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "script: %s: %s\n", qPrintable(command), e.what());
  } catch (...) {
    std::fprintf(stderr, "script: %s: failed\n", qPrintable(command));
  }
  if (!ok) ++failures_;
  if (!answer(QLatin1String(ok ? "ok " : "FAILED ") + command + (ok || failure.isEmpty() ? QString() : ": " + failure))) return;
  // One failure is enough: ten good commands and one refused line still exit with 1.
  if (command == QLatin1String("quit")) QApplication::exit(failures_ == 0 ? 0 : 1);
}

bool CScriptRunner::answer(const QString& line) {
  if (ended_) return false;
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  // Other writers of the standard output (plug-ins, ink queries) fail on the same closed channel:
  // the error stays on the stream until it is looked at here.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  end();
  return false;
}

void CScriptRunner::end() {
  // A timer that is still pending fires later, finds ended_ set and returns, so it needs no
  // cancelling.
  ended_ = true;
  commands_.clear();
  file_.reset();
  if (inputNotifier_) inputNotifier_->setEnabled(false);
  std::fprintf(stderr, "script: the answers cannot be written any more; script mode ends, the board stays\n");
}

bool CScriptRunner::run(const QString& command, QString& failure) {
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
    return core_.setLanguage(argument);
  }
  if (verb == QLatin1String("screenshot")) return !argument.isEmpty() && window_.grab().save(argument);
  if (verb == QLatin1String("picture")) return savePagePicture(core_, argument);
  if (verb == QLatin1String("page") || verb == QLatin1String("where") || verb == QLatin1String("box") ||
      verb == QLatin1String("page-number")) {
    const QString found = verb == QLatin1String("page")          ? describeCurrentPage(core_)
                          : verb == QLatin1String("box")         ? describeMessageBox()
                          : verb == QLatin1String("page-number") ? describePageNumber(window_)
                                                                 : locateOnScreen(argument, window_);
    // The finding gets a line of its own, ahead of the "ok" line that runNext writes; when nothing
    // is found, only the FAILED line appears.
    return !found.isEmpty() && answer(command + ' ' + found);
  }
  if (verb == QLatin1String("texts")) return answer((QStringList(command) + shownTexts(window_)).join('\t'));
  if (verb == QLatin1String("uninstall")) return plugins_.uninstall(argument);
  if (verb == QLatin1String("about") || verb == QLatin1String("settings")) {
    IPlugin* plugin = plugins_.findPlugin(argument);
    if (!plugin) return false;
    if (verb == QLatin1String("about")) return plugin->hasAbout() && plugin->showAbout(&window_);
    // The comma operator makes the outcome true once showSettingsUi has returned; only a plug-in
    // without settings fails.
    return plugin->hasSettingsUi() && (plugin->showSettingsUi(&window_), true);
  }
  if (verb == QLatin1String("dialog")) {
    // This can find a dialog because runNext schedules ahead: while "about x" is held in a modal
    // dialog, "dialog accept" runs in the dialog's loop, and its answer comes before that of
    // "about x".
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    if (argument == QLatin1String("accept")) dialog->accept();
    else if (argument == QLatin1String("reject")) dialog->reject();
    else return false;
    return true;
  }
  if (verb == QLatin1String("wait")) {  // a time that is no number of milliseconds was not waited
    bool number = false;
    // The pause was arranged in runNext; here the text is only judged. "wait 2147483648" overflows
    // int, so number is false and the command fails.
    return argument.toInt(&number) >= 0 && number;
  }
  if (CInkScriptCommands::handles(verb)) return ink_.run(verb, argument, failure);
  return verb == QLatin1String("quit");
}
