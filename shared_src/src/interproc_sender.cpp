// Sending one-way messages and requests, with the retry rule and the wait for the receiver.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "interproc_internal.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "wox/interproc_messages.h"
#include "wox/interproc_sender.h"

namespace wox {
namespace {

constexpr int kShortPauses = 20;
constexpr DWORD kShortPauseMs = 1;
constexpr DWORD kLongPauseMs = 10;
// The largest message whose section size still fits the 32-bit size field.
constexpr std::size_t kLargestMessage = std::numeric_limits<unsigned>::max() - 4;

using Exchange = InterProcMsgSender::Exchange;

// The exchanges whose receivers have not answered yet: by token for the completion callback, and by
// section name, so that no other message goes into a section before its receiver has read it. An
// exchange stays here until its callback has run, also when its wait has timed out long before.
class PendingExchanges {
public:
  ULONG_PTR add(const std::shared_ptr<Exchange>& exchange);
  std::shared_ptr<Exchange> take(ULONG_PTR token);
  // The unanswered exchange in that section; null when there is none.
  std::shared_ptr<Exchange> inSection(const std::string& sectionName);

private:
  std::mutex mutex_;
  std::map<ULONG_PTR, std::shared_ptr<Exchange>> byToken_;
  std::map<std::string, std::shared_ptr<Exchange>> bySection_;
  ULONG_PTR next_ = 1;
};

PendingExchanges& pendingExchanges() {
  static PendingExchanges* instance = new PendingExchanges;  // senders released by static destructors still wait
  return *instance;
}

}  // namespace

struct InterProcMsgSender::Exchange {
  SendMessageCallbackResult outcome;
  std::string sectionName;
  std::shared_ptr<SharedMemory> section;  // dropped once answered
  bool wantsReply = false;
  unsigned replyLimit = 0;
  std::vector<char> reply;  // a request's, copied out of the section as soon as it is answered
};

namespace {

ULONG_PTR PendingExchanges::add(const std::shared_ptr<Exchange>& exchange) {
  std::lock_guard<std::mutex> lock(mutex_);
  const ULONG_PTR token = next_++;
  byToken_.emplace(token, exchange);
  bySection_[exchange->sectionName] = exchange;
  return token;
}

std::shared_ptr<Exchange> PendingExchanges::take(ULONG_PTR token) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byToken_.find(token);
  if (it == byToken_.end()) return nullptr;
  std::shared_ptr<Exchange> exchange = std::move(it->second);
  byToken_.erase(it);
  auto busy = bySection_.find(exchange->sectionName);
  if (busy != bySection_.end() && busy->second == exchange) bySection_.erase(busy);
  return exchange;
}

std::shared_ptr<Exchange> PendingExchanges::inSection(const std::string& sectionName) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = bySection_.find(sectionName);
  return it == bySection_.end() ? nullptr : it->second;
}

// Runs on the sending thread, inside one of its peeks: before any other code of that thread can put
// a message into the section, the reply is taken out of it and the section is let go.
void sendMessageCallbackProc(HWND, UINT, ULONG_PTR data, LRESULT result) {
  std::shared_ptr<Exchange> exchange = pendingExchanges().take(data);
  if (!exchange) return;
  if (result == 0 && exchange->wantsReply) {
    const char* view = static_cast<const char*>(exchange->section->view());
    std::uint32_t count = 0;
    std::memcpy(&count, view, sizeof count);
    const std::uint32_t kept = std::min(count, exchange->replyLimit);
    exchange->reply.assign(view + 4, view + 4 + kept);
  }
  exchange->section.reset();
  exchange->outcome.result = result;
  exchange->outcome.done = true;
}

std::uint64_t tickDistance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

// How a wait for an answer ended: answered (value: the result), timed out, or by a WM_QUIT taken from
// the queue (value: its exit code).
struct WaitEnd {
  enum Kind { kAnswered, kTimedOut, kQuit } kind;
  LRESULT value;
};

// Waits until the exchange is answered or more than timeoutMs have passed since start. Only the
// transport's own posted messages are taken here; messages sent to this thread's windows are served
// inside the peek, so a waiting thread still answers requests.
WaitEnd waitForAnswer(const SendMessageCallbackResult& outcome, DWORD start, unsigned timeoutMs,
                      const std::function<bool()>& cannotAnswer) {
  if (outcome.done) return {WaitEnd::kAnswered, outcome.result};
  for (int pass = 0;; ++pass) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_INTERPROC_POST, WM_INTERPROC_REQUEST_TEXT, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return {WaitEnd::kQuit, static_cast<LRESULT>(msg.wParam)};
      DispatchMessageA(&msg);
    }
    if (outcome.done) return {WaitEnd::kAnswered, outcome.result};
    if (tickDistance(GetTickCount(), start) > timeoutMs) return {WaitEnd::kTimedOut, E_FAIL};
    if (pass >= kShortPauses && cannotAnswer && cannotAnswer()) return {WaitEnd::kTimedOut, E_FAIL};
    winsys::waitMessageQueue(pass < kShortPauses ? kShortPauseMs : kLongPauseMs);
    if (outcome.done) return {WaitEnd::kAnswered, outcome.result};
  }
}

// The failure of a try that ended while waiting for another exchange, before sending its own message:
// nothing was sent, so even a WM_QUIT with exit code 0 is no success.
LRESULT unsent(const WaitEnd& end) { return end.kind == WaitEnd::kQuit && end.value != 0 ? end.value : E_FAIL; }

}  // namespace

InterProcMsgSender::InterProcMsgSender(const std::string& process, const std::string& receiver, unsigned initialSize)
    : target_(process + "." + receiver), maximum_(initialSize) {}

bool InterProcMsgSender::send(const std::vector<char>& message, unsigned timeoutMs) {
  return withRetry([&](std::shared_ptr<Exchange>& earlier) {
    return tryOnce(message.data(), message.size(), WM_INTERPROC_DATA, nullptr, timeoutMs, earlier);
  });
}

bool InterProcMsgSender::sendText(const std::string& message, unsigned timeoutMs) {
  return withRetry([&](std::shared_ptr<Exchange>& earlier) {
    return tryOnce(message.data(), message.size(), WM_INTERPROC_TEXT, nullptr, timeoutMs, earlier);
  });
}

bool InterProcMsgSender::request(const std::vector<char>& request, std::vector<char>& reply, unsigned timeoutMs) {
  return withRetry([&](std::shared_ptr<Exchange>& earlier) {
    return tryOnce(request.data(), request.size(), WM_INTERPROC_REQUEST_DATA, &reply, timeoutMs, earlier);
  });
}

bool InterProcMsgSender::requestText(const std::string& request, std::string& reply, unsigned timeoutMs) {
  std::vector<char> bytes;
  const bool delivered = withRetry([&](std::shared_ptr<Exchange>& earlier) {
    return tryOnce(request.data(), request.size(), WM_INTERPROC_REQUEST_TEXT, &bytes, timeoutMs, earlier);
  });
  if (delivered) reply.assign(bytes.begin(), bytes.end());
  return delivered;
}

bool InterProcMsgSender::post(WPARAM wParam, LPARAM lParam) {
  if (window_ && PostMessageA(window_, WM_INTERPROC_POST, wParam, lParam)) return true;
  window_ = interproc::listedWindow(target_);
  section_.reset();
  // No listed window: a null window posts to this thread's own queue, which counts as no receiver.
  if (window_ && PostMessageA(window_, WM_INTERPROC_POST, wParam, lParam)) return true;
  forgetWindow();
  return false;
}

bool InterProcMsgSender::refresh() {
  const HWND listed = interproc::listedWindow(target_);
  if (listed != window_) {
    window_ = listed;
    section_.reset();
  }
  return window_ != nullptr;
}

const SharedMemory& InterProcMsgSender::getSection() const {
  static const SharedMemory closed;
  return section_ ? *section_ : closed;
}

void InterProcMsgSender::forgetWindow() {
  window_ = nullptr;
  section_.reset();
}

template <class Try>
bool InterProcMsgSender::withRetry(Try tryOnce) {
  std::shared_ptr<Exchange> exchange;
  if (window_ && tryOnce(exchange) == 0) return true;
  window_ = interproc::listedWindow(target_);
  section_.reset();
  if (!window_) return false;
  if (tryOnce(exchange) == 0) return true;
  forgetWindow();
  return false;
}

LRESULT InterProcMsgSender::tryOnce(const char* bytes, std::size_t length, UINT message, std::vector<char>* reply,
                                    unsigned timeoutMs, std::shared_ptr<Exchange>& earlier) {
  if (length > kLargestMessage) return E_FAIL;
  const DWORD start = GetTickCount();
  // The previous try may have ended before its receiver answered: its answer decides, and only a
  // message known not to have got through is sent again.
  if (earlier) {
    const WaitEnd end = waitForAnswer(earlier->outcome, start, timeoutMs, cannotAnswer_);
    if (end.kind != WaitEnd::kAnswered) return unsent(end);
    if (end.value == 0) {
      if (reply) *reply = std::move(earlier->reply);
      return 0;
    }
    earlier.reset();
  }
  if (length > maximum_) maximum_ = static_cast<unsigned>(length);
  const unsigned sectionSize = maximum_ + 4;
  const DWORD thread = GetCurrentThreadId();
  const std::string name = interproc::sectionName(window_, thread);
  // A message sent from code served while an earlier send of this thread waits shares its section:
  // it goes in only once the receiver has read the earlier one.
  while (std::shared_ptr<Exchange> busy = pendingExchanges().inSection(name)) {
    const WaitEnd end = waitForAnswer(busy->outcome, start, timeoutMs, cannotAnswer_);
    if (end.kind != WaitEnd::kAnswered) return unsent(end);
  }
  if (!section_ || !section_->view() || section_->name() != name || section_->size() != sectionSize) {
    section_.reset();  // closed first: an open section of that name would keep its old size
    section_ = std::make_shared<SharedMemory>(name, sectionSize);
  }
  char* view = static_cast<char*>(section_->view());
  const std::uint32_t count = static_cast<std::uint32_t>(length);
  std::memcpy(view, &count, sizeof count);
  if (count != 0) std::memcpy(view + 4, bytes, count);

  auto exchange = std::make_shared<Exchange>();
  exchange->sectionName = name;
  exchange->section = section_;
  exchange->wantsReply = reply != nullptr;
  exchange->replyLimit = maximum_;
  const ULONG_PTR token = pendingExchanges().add(exchange);
  if (!SendMessageCallbackA(window_, message, sectionSize, static_cast<LPARAM>(thread), sendMessageCallbackProc,
                            token)) {
    pendingExchanges().take(token);
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<LRESULT>(error) : static_cast<LRESULT>(E_FAIL);
  }
  earlier = exchange;
  const WaitEnd end = waitForAnswer(exchange->outcome, start, timeoutMs, cannotAnswer_);
  if (end.kind == WaitEnd::kTimedOut) return E_FAIL;
  if (end.value == 0 && reply) *reply = std::move(exchange->reply);
  return end.value;
}

}  // namespace wox
