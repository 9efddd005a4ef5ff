#pragma once
// Offers a window's messages to registered delegators before the window's own handling.
#include <utility>
#include <vector>

#include "winsys/window.h"

namespace wox {

class MessageDelegator {
public:
  // handled arrives set to 1; clearing it lets the window handle the message itself.
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) = 0;

protected:
  ~MessageDelegator() = default;
};

class MessageProvider {
public:
  virtual ~MessageProvider() = default;
  void setWindow(HWND window) { window_ = window; }
  HWND getWindow() const { return window_; }
  // messageId -1 receives every message.
  int addDelegator(int messageId, MessageDelegator* delegator);
  int removeDelegator(MessageDelegator* delegator);
  // Calls the matching delegators in insertion order; *handled as the last one left it (0 when none
  // matched); returns the last one's result.
  LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam, int* handled);

private:
  HWND window_ = nullptr;
  std::vector<std::pair<int, MessageDelegator*>> entries_;
};

}  // namespace wox
