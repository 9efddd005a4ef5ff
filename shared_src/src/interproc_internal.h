#pragma once
// The inside of the inter-process transport, shared by its source files.
#include <map>
#include <string>
#include <vector>

#include "winsys/registry.h"
#include "winsys/window.h"
#include "wox/interproc_listener.h"
#include "wox/mutex.h"

namespace wox::interproc {

// A name part may hold ASCII letters, digits and '_' only; LogicError otherwise.
void checkReceiverName(const std::string& part);

// One access to the receiver list: holds the list's named mutex and the open key while alive.
class ReceiverListKey {
public:
  ReceiverListKey();
  ~ReceiverListKey();
  ReceiverListKey(const ReceiverListKey&) = delete;
  ReceiverListKey& operator=(const ReceiverListKey&) = delete;

  bool exists(const std::string& fullName) const;
  // The listed window; 0 when the value is missing or not a REG_DWORD.
  DWORD readWindow(const std::string& fullName) const;
  void writeWindow(const std::string& fullName, DWORD window);
  // A failed delete is ignored.
  void remove(const std::string& fullName);
  // The listed names of one process part ("<process>.<something>").
  std::vector<std::string> namesOfProcess(const std::string& process) const;

private:
  Mutex mutex_;
  HKEY key_ = nullptr;
};

bool registerReceiverName(const std::string& fullName, bool overwrite);
HWND listedWindow(const std::string& fullName);

// "WOXLIBINTERPROC<window>_<thread>" in lower-case hexadecimal.
std::string sectionName(HWND window, DWORD thread);

LRESULT receiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The process-wide state of started receivers: the window-to-listener map and the store of one-way
// messages waiting for delivery. It exists while receivers are started (and again on later use).
namespace lifecycle {
void addReceiver();
void removeReceiver();
void setListener(HWND window, InterProcMsgListener* listener);
void eraseListener(HWND window);
InterProcMsgListener* listenerOf(HWND window);
// Keeps a copy of a one-way message; its id for WM_INTERPROC_DELIVER.
unsigned storeMessage(std::vector<char> bytes);
// Takes the message out of the store; empty when absent.
std::vector<char> takeMessage(unsigned id);
// Number of stored messages (for tests).
std::size_t storedMessages();
}  // namespace lifecycle

}  // namespace wox::interproc
