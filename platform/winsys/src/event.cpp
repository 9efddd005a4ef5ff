/*
 * Implements event objects behind the handle calls. SetEvent and ResetEvent go through withEvent
 * to the object, whose flag is guarded by a mutex; waits sleep on the condition variable and
 * multi-object waits are told through wakers. A manual-reset event stays signalled until reset,
 * while an auto-reset one is cleared by the wait that succeeds.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace winsys {
namespace {

class EventObject : public KernelObject {
public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  DWORD wait(DWORD timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto isSignalled = [this] { return signalled_; };
    if (timeoutMs == INFINITE) {
      changed_.wait(lock, isSignalled);
    } else {
      // The fixed deadline keeps wake-ups that find the flag clear from extending the time-out.
      // With 0 the flag is merely tested.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      if (!changed_.wait_until(lock, deadline, isSignalled)) return WAIT_TIMEOUT;
    }
    // Still under the mutex, so one set() of an auto-reset event releases a single waiter.
    if (!manualReset_) signalled_ = false;
    return WAIT_OBJECT_0;
  }

  DWORD tryWait() override { return wait(0); }

  bool addWaker(WaitWaker* waker) override {
    wakers_.add(waker);
    return true;
  }
  void removeWaker(const WaitWaker* waker) override { wakers_.remove(waker); }

  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    // All waiters wake even for an auto-reset event; the first to take the mutex clears the flag
    // and the others go on waiting.
    changed_.notify_all();
    wakers_.wakeAll();
  }

  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }

private:
  const bool manualReset_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
  WakerList wakers_;
};

BOOL withEvent(HANDLE handle, void (EventObject::*operation)()) {
  const auto event = lookupHandleAs<EventObject>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ((*event).*operation)();
  return TRUE;
}

}  // namespace
}  // namespace winsys

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  SetLastError(ERROR_SUCCESS);
  return winsys::insertHandle(std::make_shared<winsys::EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) { return winsys::withEvent(event, &winsys::EventObject::set); }
BOOL ResetEvent(HANDLE event) { return winsys::withEvent(event, &winsys::EventObject::reset); }
