#pragma once
// The player program: start-up (single instance, command line, receiver) and shut-down.
#include <memory>
#include <string>

#include "winsys/types.h"

namespace memo {

class MainFrame;

// The name of the single-instance mutex.
constexpr const char* kSingleInstanceMutex = "PluginMemo";

class MemoApp {
public:
  MemoApp();
  virtual ~MemoApp();
  MemoApp(const MemoApp&) = delete;
  MemoApp& operator=(const MemoApp&) = delete;

  // The application object of the process, null when none exists.
  static MemoApp* current();

  // Starts the player; false when the program is to end at once (a second instance, a command that
  // ends it, a receiver that could not start, or a failure before the receiver started).
  bool initInstance(const std::string& commandLine);
  // Ends what initInstance set up; also after it answered false. The destructor calls it unless it
  // has run already, so that the log receiver hears of the exit once.
  int exitInstance();

  // The standard new-file command: the document, main frame and view, unless a frame context is
  // current already.
  virtual void newDocument();
  MainFrame* mainWindow() const { return frame_.get(); }
  bool holdsInstanceMutex() const { return mutex_ != nullptr; }
  // SW_HIDE (0) after the option "dde".
  int showCommand = 1;

private:
  HANDLE mutex_ = nullptr;
  bool exited_ = false;
  // The result of the thread's COM initialisation; a failure needs no uninitialisation.
  HRESULT oleResult_ = static_cast<HRESULT>(0x80004005u);
  std::unique_ptr<MainFrame> frame_;
};

}  // namespace memo
