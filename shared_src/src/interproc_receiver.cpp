// Receiver objects: names, and the creation and removal of receiver windows.
#include <cstdlib>

#include "interproc_internal.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "wox/exception.h"
#include "wox/interproc_messages.h"
#include "wox/interproc_receiver.h"

namespace wox {
namespace {

constexpr int kAutoNameAttempts = 10000;

void registerReceiverClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = interproc::receiverProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kReceiverWindowClass;
  SetLastError(ERROR_SUCCESS);
  if (RegisterClassExA(&windowClass) != 0) return;
  const DWORD error = GetLastError();
  // A second receiver of the process finds the class registered already.
  if (error == ERROR_SUCCESS || error == ERROR_ALREADY_EXISTS || error == ERROR_CLASS_ALREADY_EXISTS) return;
  throw FatalException(WOX_LOCATED("Failed to register receiver window class:" + toString(static_cast<int>(error))));
}

// Null when a live window holds the name already.
HWND createReceiverWindow(HINSTANCE instance, HWND parent, const std::string& fullName,
                          InterProcMsgListener* listener) {
  interproc::ReceiverListKey list;
  if (list.readWindow(fullName) != 0) return nullptr;
  registerReceiverClass(instance);
  HWND window =
      CreateWindowExA(0, kReceiverWindowClass, "", 0, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
  if (!window)
    throw FatalException(WOX_LOCATED("Failed to create listener window:" + toString(static_cast<int>(GetLastError()))));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&interproc::receiverProc));
  list.writeWindow(fullName, hwndId(window));
  interproc::lifecycle::setListener(window, listener);
  return window;
}

}  // namespace

InterProcMsgReceiver::InterProcMsgReceiver() = default;

InterProcMsgReceiver::InterProcMsgReceiver(const std::string& process, const std::string& receiver, bool overwrite) {
  setName(process, receiver, overwrite);
}

InterProcMsgReceiver::InterProcMsgReceiver(const std::string& process) { setAutoName(process); }

InterProcMsgReceiver::~InterProcMsgReceiver() {
  const HWND window = window_;
  stop();
  if (fullName_.empty()) return;
  try {
    interproc::ReceiverListKey list;
    // A name that another receiver has taken over since stays listed.
    if (list.readWindow(fullName_) == hwndId(window)) list.remove(fullName_);
  } catch (...) {
    // The list could not be locked or opened: the stale entry is skipped by automatic naming and
    // fails senders at once.
  }
}

bool InterProcMsgReceiver::setName(const std::string& process, const std::string& receiver, bool overwrite) {
  if (isStarted()) return false;
  interproc::checkReceiverName(process);
  interproc::checkReceiverName(receiver);
  if (receiver.empty()) throw LogicError(WOX_LOCATED("empty name"));
  fullName_ = process + "." + receiver;
  const bool registered = interproc::registerReceiverName(fullName_, overwrite);
  if (!registered) fullName_.clear();
  return registered;
}

void InterProcMsgReceiver::setAutoName(const std::string& process) {
  if (isStarted()) return;
  std::srand(GetTickCount());
  for (int attempt = 0; attempt < kAutoNameAttempts; ++attempt) {
    // rand() of the C library: 0 .. RAND_MAX; kept to 15 bits so that names look alike everywhere.
    if (setName(process, "AUTONAME" + std::to_string(std::rand() & 0x7FFF), false)) return;
  }
  throw FatalException(WOX_LOCATED("Failed to set unique receiver name"));
}

std::string InterProcMsgReceiver::getProcessName() const {
  const std::size_t dot = fullName_.find('.');
  return dot == std::string::npos ? std::string() : fullName_.substr(0, dot);
}

std::string InterProcMsgReceiver::getReceiverName() const {
  const std::size_t dot = fullName_.find('.');
  return dot == std::string::npos ? std::string() : fullName_.substr(dot + 1);
}

bool InterProcMsgReceiver::start(HINSTANCE instance, HWND parent, InterProcMsgListener* listener) {
  if (fullName_.empty()) return false;
  stop();
  interproc::lifecycle::addReceiver();
  window_ = createReceiverWindow(instance, parent, fullName_, listener);
  return window_ != nullptr;
}

void InterProcMsgReceiver::stop() {
  if (!window_) return;
  interproc::lifecycle::eraseListener(window_);
  DestroyWindow(window_);
  window_ = nullptr;
  interproc::lifecycle::removeReceiver();
}

}  // namespace wox
