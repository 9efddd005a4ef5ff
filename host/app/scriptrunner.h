#pragma once
// Drives the host without a person: one command after another, each once the event loop is idle
// (also the event loop of a modal dialog that an earlier command opened).
//   trigger <action>       run an action as its menu entry does (page.previous, page.next turn pages)
//   select-topic <index>   make a topic of the document current
//   close-page             close the current page (not the whiteboard), as the menu's "Close page"
//   tool <name>            choose a board tool
//   language <en|ja>       switch the user-interface language (FAILED when the choice cannot be
//                          saved: a message box says so, and the language holds until the host ends)
//   screenshot <file>      save a picture of the main window
//   picture <file>         save the picture of the page shown (its first picture component)
//   page                   print "page <topic type>: <component types>" of the page shown
//   page-number            print "page-number page <n> of <m>" as the window shows it
//   where <what>           print "where <what> <x> <y> <w> <h>" (see scriptqueries.h)
//   box                    print "box <title>: <text>" of the open message box
//   texts                  print "texts" and every text the window shows, separated by tabs
//                          (see scriptqueries.h)
//   uninstall <plug-in id> remove a plug-in (onUninstallation, tearDown)
//   about <plug-in id>     open the plug-in's About dialog
//   settings <plug-in id>  open the plug-in's settings dialog
//   dialog accept|reject   answer the modal dialog that is open
//   wait <ms>              let the host run that long before the next command (0 to 2147483647;
//                          any other text fails at once)
//   wait-ink, ink, recognize, components: freehand ink (inkscript.h)
//   quit                   end the host; exit code 0 when every command succeeded, else 1
// Every command is answered on the standard output: "ok <command>" or "FAILED <command>" (followed by
// ": <why>" where the command tells more, as ink does); a line of
// the input that cannot be a command (a NUL byte, not UTF-8, longer than the bound) is answered
// "FAILED bad command: <why>". When the answers cannot be written any more (their reader went away),
// script mode ends and the board stays for a person.
#include <QList>
#include <QObject>

#include "inkscript.h"
#include "scriptinput.h"
#include "winsys/unique_fd.h"

class CMainWindow;
class CPluginManagerEx;
class CVelliqorCore;

class CScriptRunner : public QObject {
  Q_OBJECT
public:
  CScriptRunner(const QList<ScriptCommand>& commands, CVelliqorCore& core, CPluginManagerEx& plugins,
                CMainWindow& window);
  void start();
  // Also takes the commands that arrive on this file descriptor, line by line, until its end.
  void follow(int fd);
  // Also takes the commands of this regular file, a piece at a time whenever those taken so far have
  // run, so that a file of any size costs no more memory than a piece and the longest line.
  void read(winsys::UniqueFd file);

private:
  void runNext();
  void scheduleNext(int delayMs);
  void takeInput();
  void readPiece();
  // Whether a next command may come without new input: one waits, or the file has more.
  bool moreToCome() const { return !commands_.isEmpty() || file_; }
  void append(const QList<ScriptCommand>& commands);
  bool run(const QString& command, QString& failure);
  // Writes a line of the answers; false, and script mode ends, when it cannot be written.
  bool answer(const QString& line);
  void end();

  QList<ScriptCommand> commands_;
  CVelliqorCore& core_;
  CPluginManagerEx& plugins_;
  CMainWindow& window_;
  int failures_ = 0;
  bool due_ = false;  // a next command is scheduled
  int input_ = -1;
  class QSocketNotifier* inputNotifier_ = nullptr;
  winsys::UniqueFd file_;
  CScriptInput lines_;
  bool ended_ = false;  // the answers' reader went away
  CInkScriptCommands ink_;
};
