#include "memo_app.h"

#include "com/init.h"
#include "error_messages.h"
#include "main_frame.h"
#include "memo_logic.h"
#include "player_strings.h"
#include "root_manager.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/process.h"
#include "winsys/sync.h"
#include "wox/dwm_composition.h"
#include "wox/exception.h"
#include "wox/logger.h"
#include "wox/systemutil.h"

namespace memo {

namespace {
MemoApp* currentApp = nullptr;
}

MemoApp::MemoApp() { currentApp = this; }

MemoApp::~MemoApp() {
  if (!exited_) exitInstance();
  if (currentApp == this) currentApp = nullptr;
}

MemoApp* MemoApp::current() { return currentApp; }

void MemoApp::newDocument() {
  if (RootManager::instance().currentContext()) return;
  frame_ = std::make_unique<MainFrame>(RootManager::instance().popup);
}

bool MemoApp::initInstance(const std::string& commandLine) {
  exited_ = false;
  RootManager& root = RootManager::instance();
  registerPlayerStrings();
  // The player hosts the camera control.
  oleResult_ = CoInitialize(nullptr);
  if (FAILED(oleResult_)) return false;
  wox::DwmComposition::instance().disableComposition();
  wox::setProcessAffinity(GetCurrentProcess(), 1);
  try {
    root.init();
    mutex_ = CreateMutexA(nullptr, FALSE, kSingleInstanceMutex);
    if (!mutex_ || GetLastError() == ERROR_ALREADY_EXISTS) return false;
    MemoLogic* logic = root.logic();
    logic->parseCommandLine(commandLine.c_str());
    if (logic->startByCommand() == kEndProgram) return false;
    // Nothing serves a player without its main frame ("dde" creates none).
    if (!frame_) return false;
    // A player that cannot be reached must not keep the single-instance mutex: it ends instead.
    if (logic->start() != 0) return false;
    frame_->setWindowTitle(QString::fromStdString(loadText(IDS_MAIN_TITLE)));
    if (showCommand != 0) frame_->showFirst();
  } catch (const wox::Exception& e) {
    showMessageText(nullptr, nullptr, -1, kStartUpFailed, -1, e.message().c_str());
  } catch (...) {
    showMessageText(nullptr, nullptr, -1, kStartUpFailed, IDS_START_FAILED, nullptr);
  }
  // After a failure the player runs on only when its receiver already serves; otherwise nobody could
  // reach it, and it must not keep the single-instance mutex.
  return root.logic() && root.logic()->isStarted();
}

int MemoApp::exitInstance() {
  RootManager& root = RootManager::instance();
  if (MemoLogic* logic = root.logic()) logic->stop();
  frame_.reset();
  root.reset();
  wox::DwmComposition::instance().unload();
  wox::shutdownLogger("zamoplayer");
  if (mutex_) {
    CloseHandle(mutex_);
    mutex_ = nullptr;
  }
  if (SUCCEEDED(oleResult_)) CoUninitialize();
  oleResult_ = E_FAIL;
  exited_ = true;
  return 0;
}

}  // namespace memo
