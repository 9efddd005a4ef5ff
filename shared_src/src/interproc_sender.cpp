// Sending one-way messages and requests, with the retry rule and the wait for the receiver.
#include <cstdlib>
#include <algorithm>
#include <cstring>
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

// The completion callback's references to the records of waits still running. A record stays alive
// until its callback has run, also when its wait has timed out long before.
class PendingWaits {
public:
  ULONG_PTR add(std::shared_ptr<SendMessageCallbackResult> record) {
    std::lock_guard<std::mutex> lock(mutex_);
    const ULONG_PTR token = next_++;
    records_.emplace(token, std::move(record));
    return token;
  }
  std::shared_ptr<SendMessageCallbackResult> take(ULONG_PTR token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = records_.find(token);
    if (it == records_.end()) return nullptr;
    std::shared_ptr<SendMessageCallbackResult> record = std::move(it->second);
    records_.erase(it);
    return record;
  }

private:
  std::mutex mutex_;
  std::map<ULONG_PTR, std::shared_ptr<SendMessageCallbackResult>> records_;
  ULONG_PTR next_ = 1;
};

PendingWaits& pendingWaits() {
  static PendingWaits* instance = new PendingWaits;  // senders released by static destructors still wait
  return *instance;
}

void sendMessageCallbackProc(HWND, UINT, ULONG_PTR data, LRESULT result) {
  if (std::shared_ptr<SendMessageCallbackResult> record = pendingWaits().take(data)) {
    record->result = result;
    record->done = true;
  }
}

std::uint64_t tickDistance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

}  // namespace

InterProcMsgSender::InterProcMsgSender(const std::string& process, const std::string& receiver, unsigned initialSize)
    : target_(process + "." + receiver), maximum_(initialSize) {}

bool InterProcMsgSender::send(const std::vector<char>& message, unsigned timeoutMs) {
  return withRetry([&] { return tryOnce(message.data(), message.size(), WM_INTERPROC_DATA, nullptr, timeoutMs); });
}

bool InterProcMsgSender::sendText(const std::string& message, unsigned timeoutMs) {
  return withRetry([&] { return tryOnce(message.data(), message.size(), WM_INTERPROC_TEXT, nullptr, timeoutMs); });
}

bool InterProcMsgSender::request(const std::vector<char>& request, std::vector<char>& reply, unsigned timeoutMs) {
  return withRetry(
      [&] { return tryOnce(request.data(), request.size(), WM_INTERPROC_REQUEST_DATA, &reply, timeoutMs); });
}

bool InterProcMsgSender::requestText(const std::string& request, std::string& reply, unsigned timeoutMs) {
  std::vector<char> bytes;
  const bool delivered = withRetry(
      [&] { return tryOnce(request.data(), request.size(), WM_INTERPROC_REQUEST_TEXT, &bytes, timeoutMs); });
  if (delivered) reply.assign(bytes.begin(), bytes.end());
  return delivered;
}

bool InterProcMsgSender::post(WPARAM wParam, LPARAM lParam) {
  if (window_ && PostMessageA(window_, WM_INTERPROC_POST, wParam, lParam)) return true;
  window_ = interproc::listedWindow(target_);
  section_.close();
  // No listed window: a null window posts to this thread's own queue, which counts as no receiver.
  if (window_ && PostMessageA(window_, WM_INTERPROC_POST, wParam, lParam)) return true;
  forgetWindow();
  return false;
}

bool InterProcMsgSender::refresh() {
  const HWND listed = interproc::listedWindow(target_);
  if (listed != window_) {
    window_ = listed;
    section_.close();
  }
  return window_ != nullptr;
}

void InterProcMsgSender::forgetWindow() {
  window_ = nullptr;
  section_.close();
}

template <class Try>
bool InterProcMsgSender::withRetry(Try tryOnce) {
  if (window_ && tryOnce() == 0) return true;
  window_ = interproc::listedWindow(target_);
  section_.close();
  if (!window_) return false;
  if (tryOnce() == 0) return true;
  forgetWindow();
  return false;
}

LRESULT InterProcMsgSender::tryOnce(const char* bytes, std::size_t length, UINT message, std::vector<char>* reply,
                                    unsigned timeoutMs) {
  if (length > kLargestMessage) return E_FAIL;
  if (length > maximum_) maximum_ = static_cast<unsigned>(length);
  const unsigned sectionSize = maximum_ + 4;
  const std::string name = interproc::sectionName(window_, GetCurrentThreadId());
  if (!section_.view() || section_.name() != name || section_.size() != sectionSize) {
    section_.close();
    section_.create(name, sectionSize);
  }
  char* view = static_cast<char*>(section_.view());
  const std::uint32_t count = static_cast<std::uint32_t>(length);
  std::memcpy(view, &count, sizeof count);
  if (count != 0) std::memcpy(view + 4, bytes, count);

  const LRESULT result = sendMessageAndWait(message, sectionSize, static_cast<LPARAM>(GetCurrentThreadId()), timeoutMs);
  if (result == 0 && reply) {
    std::uint32_t replyCount = 0;
    std::memcpy(&replyCount, view, sizeof replyCount);
    const std::uint32_t kept = std::min(replyCount, maximum_);
    reply->assign(view + 4, view + 4 + kept);
  }
  return result;
}

LRESULT InterProcMsgSender::sendMessageAndWait(UINT message, WPARAM wParam, LPARAM lParam, unsigned timeoutMs) {
  auto record = std::make_shared<SendMessageCallbackResult>();
  const ULONG_PTR token = pendingWaits().add(record);
  if (!SendMessageCallbackA(window_, message, wParam, lParam, sendMessageCallbackProc, token)) {
    pendingWaits().take(token);
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<LRESULT>(error) : static_cast<LRESULT>(E_FAIL);
  }
  const DWORD start = GetTickCount();
  if (record->done) return record->result;
  for (int pass = 0;; ++pass) {
    // Only the transport's own messages are taken here; messages sent to this thread's windows are
    // served inside the peek, so a waiting thread still answers requests.
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_INTERPROC_POST, WM_INTERPROC_REQUEST_TEXT, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<LRESULT>(msg.wParam);
      DispatchMessageA(&msg);
    }
    if (record->done) return record->result;
    if (tickDistance(GetTickCount(), start) > timeoutMs) return E_FAIL;
    winsys::waitMessageQueue(pass < kShortPauses ? kShortPauseMs : kLongPauseMs);
    if (record->done) return record->result;
  }
}

}  // namespace wox
