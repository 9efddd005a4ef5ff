// The command-line steps of the player logic.
#include <QString>

#include "command_info.h"
#include "error_messages.h"
#include "memo_app.h"
#include "memo_logic.h"
#include "root_manager.h"

namespace memo {

namespace {
bool sameOption(const char* option, const char* name) {
  return QString::fromUtf8(option).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
}  // namespace

// Later arguments override earlier ones: the capture option followed by clip.avi ends as command 1
// with that path.
void MemoLogic::parseCommandLine(const char* commandLine) {
  RootManager& root = RootManager::instance();
  root.commandType = 0;
  std::string pending;
  CommandInfo info;
  info.init(commandLine);
  bool isOption = false;
  const char* text = nullptr;
  for (info.next(isOption, text); text; info.next(isOption, text)) {
    if (!isOption) {
      // An unknown option swallows the next plain argument as its value. With an unknown option,
      // then "x", then "clip.avi", "x" only clears pending and "clip.avi" becomes the path.
      if (pending.empty()) {
        root.path = text;
        root.commandType = 1;
      }
      pending.clear();
    } else if (sameOption(text, "dde")) {
      root.commandType = 4;
    } else if (sameOption(text, "RegServer")) {
      root.commandType = 7;
    } else if (sameOption(text, "UnregServer")) {
      root.commandType = 6;
    } else if (sameOption(text, "capture")) {
      root.commandType = 5;
    } else if (sameOption(text, "window")) {
      root.popup = false;
    } else {
      pending = text;
    }
  }
}

int MemoLogic::startByCommand() {
  RootManager& root = RootManager::instance();
  MemoApp* app = MemoApp::current();
  switch (root.commandType) {
    case 0:
      // A document is made only when no frame context is current, so an existing window is reused.
      if (!root.currentContext() && app) app->newDocument();
      return app && app->mainWindow() ? 0 : kEndProgram;
    case 6:
    case 7:
      // Both registration commands end the program before any document is made.
      return kEndProgram;
    case 1:
    case 5:
      if (!root.currentContext() && app) app->newDocument();
      // The result of open is passed on as the start result, so a source that fails to open gives
      // a non-zero value here.
      return open(root.commandType == 1 ? root.path : std::string());
    case 4:
      if (app) app->showCommand = 0;
      return 0;
    default:
      return 0;
  }
}

}  // namespace memo
