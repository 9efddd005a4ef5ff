#pragma once
// Drives the host without a person: one command after another, each once the event loop is idle
// (also the event loop of a modal dialog that an earlier command opened).
//   trigger <action>       run an action as its menu entry does (page.previous, page.next turn pages)
//   select-topic <index>   make a topic of the document current
//   close-page             close the current page (not the whiteboard), as the menu's "Close page"
//   tool <name>            choose a board tool
//   language <en|ja>       switch the user-interface language
//   screenshot <file>      save a picture of the main window
//   page                   print "page <topic type>: <component types>" of the page shown
//   page-number            print "page-number page <n> of <m>" as the window shows it
//   where <what>           print "where <what> <x> <y> <w> <h>" (see scriptqueries.h)
//   box                    print "box <title>: <text>" of the open message box
//   uninstall <plug-in id> remove a plug-in (onUninstallation, tearDown)
//   about <plug-in id>     open the plug-in's About dialog
//   settings <plug-in id>  open the plug-in's settings dialog
//   dialog accept|reject   answer the modal dialog that is open
//   wait <ms>              let the host run that long before the next command
//   wait-ink, ink, recognize, components: freehand ink (inkscript.h)
//   quit                   end the host; exit code 0 when every command succeeded, else 1
#include <QObject>
#include <QStringList>

#include "inkscript.h"

class CMainWindow;
class CPluginManagerEx;
class CVelliqorCore;

class CScriptRunner : public QObject {
  Q_OBJECT
public:
  CScriptRunner(const QStringList& commands, CVelliqorCore& core, CPluginManagerEx& plugins, CMainWindow& window);
  void start();
  // Also takes the commands that arrive on this file descriptor, line by line, until its end.
  void follow(int fd);
  // Splits a script text: commands separated by ';' or line ends; empty ones are dropped.
  static QStringList parse(const QString& text);

private:
  void runNext();
  void scheduleNext(int delayMs);
  void takeInput();
  bool run(const QString& command);

  QStringList commands_;
  CVelliqorCore& core_;
  CPluginManagerEx& plugins_;
  CMainWindow& window_;
  int failures_ = 0;
  bool due_ = false;  // a next command is scheduled
  int input_ = -1;
  class QSocketNotifier* inputNotifier_ = nullptr;
  QByteArray pendingInput_;
  CInkScriptCommands ink_;
};
