/*
 * Alternates between emptying the calling thread's message queue, testing a condition and a short
 * wait, until the condition holds or time is up.
 */
#include "pump_messages.h"

#include <chrono>

#include "winsys/window.h"

namespace testenv {

bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // Tested before the clock, so a timeout of 0 still dispatches what is queued and asks once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    winsys::waitMessageQueue(10);
  }
}

void pumpMessagesFor(int ms) { pumpMessagesUntil([] { return false; }, ms); }

}  // namespace testenv
