#pragma once
// The process's kernel-object handle table. A HANDLE is a small token that maps to a shared
// KernelObject; other platform layers (device files, processes, threads) add their own kinds.
#include <memory>

#include "winsys/types.h"

namespace winsys {

class KernelObject {
public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject on this object. The default: the object cannot be waited on (WAIT_FAILED,
  // last error ERROR_INVALID_HANDLE).
  virtual DWORD wait(DWORD timeoutMs);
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
