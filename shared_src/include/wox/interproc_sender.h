#pragma once
// Sends byte messages and requests to a named receiver. One sender per target and using thread.
//
// Each message travels through a shared section "WOXLIBINTERPROC<window>_<thread>" (u32 count, then
// the bytes) and a window message sent to the receiver window. A call tries the cached window once,
// then re-reads the receiver list and tries once more, so one call may last twice the time-out.
// While it waits, the calling thread serves messages sent to its own receivers.
//
// A section holds one message at a time: a message sent from code that the thread serves while it
// waits goes into the section only once the receiver has answered the one before. A try that timed
// out may still be answered later: the second try waits for that answer rather than sending again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winsys/window.h"
#include "wox/shared_memory.h"

namespace wox {

// The completion record of one wait, shared by the waiting sender and the completion callback.
struct SendMessageCallbackResult {
  bool done = false;
  LRESULT result = 0;
};

class InterProcMsgSender {
public:
  InterProcMsgSender(const std::string& process, const std::string& receiver, unsigned initialSize);
  InterProcMsgSender(const InterProcMsgSender&) = delete;
  InterProcMsgSender& operator=(const InterProcMsgSender&) = delete;

  // One-way messages: true once the receiver has taken a copy; its listener gets it later.
  bool send(const std::vector<char>& message, unsigned timeoutMs);
  bool sendText(const std::string& message, unsigned timeoutMs);
  // Requests: the reply is cut to the largest message size of this sender.
  bool request(const std::vector<char>& request, std::vector<char>& reply, unsigned timeoutMs);
  bool requestText(const std::string& request, std::string& reply, unsigned timeoutMs);
  // Posts WM_INTERPROC_POST to the receiver window.
  bool post(WPARAM wParam, LPARAM lParam);
  // Re-reads the listed window; true when one is listed.
  bool refresh();
  void setMaxSize(unsigned size) { maximum_ = size; }
  // Asked now and then while a call waits for the receiver: true ends the wait as a failure at once
  // (a receiver whose process was stopped after the message went out answers nothing meanwhile).
  void setGiveUpWhen(std::function<bool()> receiverCannotAnswer) { cannotAnswer_ = std::move(receiverCannotAnswer); }

  const std::string& getTarget() const { return target_; }
  unsigned getMaxSize() const { return maximum_; }
  HWND getWindow() const { return window_; }
  const SharedMemory& getSection() const;

  // One message in a section, from sending until the receiver has answered (defined in the source).
  struct Exchange;

private:
  template <class Try>
  bool withRetry(Try tryOnce);
  void forgetWindow();
  // One try; 0 is success. reply is null for one-way messages. earlier is the exchange of the call's
  // previous try while it may still be answered; it becomes this try's exchange.
  LRESULT tryOnce(const char* bytes, std::size_t length, UINT message, std::vector<char>* reply, unsigned timeoutMs,
                  std::shared_ptr<Exchange>& earlier);

  std::string target_;
  HWND window_ = nullptr;
  unsigned maximum_;
  // Shared with the exchange under way in it, which keeps it open until the receiver has answered.
  std::shared_ptr<SharedMemory> section_;
  std::function<bool()> cannotAnswer_;
};

}  // namespace wox
