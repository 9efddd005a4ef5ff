#pragma once
// The process's kernel-object handle table. A HANDLE is a small token that maps to a shared
// KernelObject; other platform layers (device files, processes, threads) add their own kinds.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "winsys/types.h"

namespace winsys {

// Wakes a thread that waits for several objects at once (WaitForMultipleObjects) when one of them
// may have become signalled.
class WaitWaker {
public:
  void wake();
  // Forgets earlier wakes; called before the waiter looks at its objects again.
  void reset();
  // Returns when woken since the last reset or at the deadline.
  void waitUntil(std::chrono::steady_clock::time_point deadline);

private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool signalled_ = false;
};

// The wakers registered with one object; objects call wakeAll whenever they become signalled.
class WakerList {
public:
  void add(WaitWaker* waker);
  void remove(const WaitWaker* waker);
  void wakeAll();

private:
  std::mutex mutex_;
  std::vector<WaitWaker*> wakers_;
};

class KernelObject {
public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject on this object. The default: the object cannot be waited on (WAIT_FAILED,
  // last error ERROR_INVALID_HANDLE).
  virtual DWORD wait(DWORD timeoutMs);
  // Takes the object if it is signalled now, without blocking: WAIT_OBJECT_0, WAIT_ABANDONED,
  // WAIT_TIMEOUT (not signalled) or WAIT_FAILED.
  virtual DWORD tryWait() { return wait(0); }
  // Registers a waker that the object wakes whenever it becomes signalled, until removeWaker.
  // Objects that cannot tell return false; multi-object waits then look at them in short slices.
  virtual bool addWaker(WaitWaker* waker) { return false; }
  virtual void removeWaker(const WaitWaker* waker) {}
  // Called when the handle of the object is closed (each object is entered once), before the table
  // drops it; waits still running keep the object alive until they return.
  virtual void onClose() {}
};

// Enters an object and returns its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE insertHandle(std::shared_ptr<KernelObject> object);

// The object of a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}

// Removes a handle from the table; returns its object (null when unknown).
std::shared_ptr<KernelObject> removeHandle(HANDLE handle);

}  // namespace winsys

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
