/*
 * Keeps a one-way done flag and an exit code under one mutex and wakes both kinds of waiter:
 * threads blocked in wait() through the condition variable, multi-object waits through their
 * registered wakers. Nothing clears the flag, so a wait that starts after complete() succeeds at
 * once.
 */
#include "completion.h"

#include <chrono>

namespace winsys::detail {

void Completion::complete(DWORD exitCode) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    exitCode_ = exitCode;
  }
  changed_.notify_all();
  wakers_.wakeAll();
}

DWORD Completion::wait(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs == INFINITE) {
    changed_.wait(lock, [this] { return done_; });
    return WAIT_OBJECT_0;
  }
  const bool done = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
  return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool Completion::completed(DWORD* exitCode) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller's exit code is left untouched until completion.
  if (done_ && exitCode) *exitCode = exitCode_;
  return done_;
}

bool Completion::addWaker(WaitWaker* waker) {
  wakers_.add(waker);
  return true;
}

void Completion::removeWaker(const WaitWaker* waker) { wakers_.remove(waker); }

}  // namespace winsys::detail
