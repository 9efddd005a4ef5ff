/*
 * Lets a thread wait without neglecting its message queue. MsgWaitForMultipleObjects alternates
 * between trying the objects and looking at the queue. SendMessageTimeoutA builds a bounded send
 * from a callback send: it registers a numbered entry, pumps messages until recordAnswer fills
 * that entry in, and erases it on every way out. The entries are per thread, so they need no lock.
 */
#include "winsys/message_wait.h"

#include <poll.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "wait_objects.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/process.h"

namespace winsys {
namespace {

constexpr DWORD kMaximumObjects = 63;
// How long one look at the queue lasts before the objects are looked at again.
constexpr DWORD kSliceMs = 2;

bool queueHasInput() {
  // Messages already pending are checked first, because the descriptor alone may not show them.
  // The poll has a zero time-out and never blocks.
  if (messageQueuePending()) return true;
  pollfd queue{messageQueueFd(), POLLIN, 0};
  return ::poll(&queue, 1, 0) > 0;
}

// The answers this thread still waits for, by call number. A call that timed out leaves, so an
// answer that comes later finds nobody and is dropped.
struct PendingSend {
  bool answered = false;
  LRESULT result = 0;
};
thread_local std::map<ULONG_PTR, PendingSend> pendingSends;
thread_local ULONG_PTR nextSend = 1;

void recordAnswer(HWND, UINT, ULONG_PTR call, LRESULT result) {
  auto it = pendingSends.find(call);
  if (it == pendingSends.end()) return;
  it->second.answered = true;
  it->second.result = result;
}

bool windowOfOtherProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process != GetCurrentProcessId();
}

}  // namespace
}  // namespace winsys

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD) {
  if (count > winsys::kMaximumObjects || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<winsys::KernelObject>> objects;
  if (!winsys::detail::lookupWaitObjects(count, handles, waitAll, objects)) return WAIT_FAILED;
  const std::uint64_t start = winsys::clock().nowMs();
  for (;;) {
    for (DWORD i = 0; i < count; ++i) {
      const DWORD result = objects[i]->tryWait();
      // The lowest ready index wins, and objects go before input. An abandoned mutex at index 2
      // gives WAIT_ABANDONED + 2.
      if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return result + i;
      if (result == WAIT_FAILED) return WAIT_FAILED;
    }
    if (winsys::queueHasInput()) return WAIT_OBJECT_0 + count;
    const std::uint64_t waited = winsys::clock().nowMs() - start;
    // Tested after a full look, so a time-out of 0 still tries everything once.
    if (timeoutMs != INFINITE && waited >= timeoutMs) return WAIT_TIMEOUT;
    const DWORD left = timeoutMs == INFINITE ? winsys::kSliceMs : static_cast<DWORD>(timeoutMs - waited);
    // A signalled object does not end the queue wait, hence the short slices: with 7 ms left and
    // objects to watch, it waits 2 ms. Without objects it can wait the full 7.
    winsys::waitMessageQueue(count == 0 ? left : std::min(left, winsys::kSliceMs));
  }
}

LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            PDWORD_PTR result) {
  if (message == WM_GETTEXT && IsWindow(window) && winsys::windowOfOtherProcess(window)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  const ULONG_PTR call = winsys::nextSend++;
  // Registered before sending, so an answer that arrives during the send finds its entry. The
  // reference stays valid when nested sends add entries, since std::map does not move its
  // elements.
  winsys::PendingSend& pending = winsys::pendingSends[call];
  if (!SendMessageCallbackA(window, message, wParam, lParam, winsys::recordAnswer, call)) {
    winsys::pendingSends.erase(call);
    return 0;
  }
  const std::uint64_t start = winsys::clock().nowMs();
  for (;;) {
    MSG ignored;
    PeekMessageA(&ignored, nullptr, 0, 0, PM_NOREMOVE);  // serves sent messages and runs the answer
    if (pending.answered) break;
    const std::uint64_t waited = winsys::clock().nowMs() - start;
    if (waited >= timeoutMs) {
      winsys::pendingSends.erase(call);
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    winsys::waitMessageQueue(static_cast<DWORD>(timeoutMs - waited));
  }
  // Must come before the erase, which destroys the entry that pending refers to.
  if (result) *result = static_cast<DWORD_PTR>(pending.result);
  winsys::pendingSends.erase(call);
  return 1;
}
