#include "winsys/handles.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "named_object_file.h"
#include "winsys/errors.h"

namespace winsys {
namespace {

// Handles count up in steps of 4 as on Windows; the table never reuses a value while the process
// runs, so a stale handle can never reach a newer object.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 0x100;
};

HandleTable& table() {
  static HandleTable* instance = new HandleTable;  // outlives every static destructor that closes handles
  return *instance;
}

}  // namespace

void WaitWaker::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  woken_.notify_all();
}

void WaitWaker::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

void WaitWaker::waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto isSignalled = [this] { return signalled_; };
  if (deadline == std::chrono::steady_clock::time_point::max())
    woken_.wait(lock, isSignalled);
  else
    woken_.wait_until(lock, deadline, isSignalled);
}

void WakerList::add(WaitWaker* waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  wakers_.push_back(waker);
}

void WakerList::remove(const WaitWaker* waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::find(wakers_.begin(), wakers_.end(), waker);
  if (it != wakers_.end()) wakers_.erase(it);
}

void WakerList::wakeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (WaitWaker* waker : wakers_) waker->wake();
}

DWORD KernelObject::wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const std::uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> removeHandle(HANDLE handle) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.objects.end()) return nullptr;
  std::shared_ptr<KernelObject> object = std::move(it->second);
  t.objects.erase(it);
  return object;
}

}  // namespace winsys

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<winsys::KernelObject> object = winsys::removeHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->onClose();
  // The last hold of a named object withdraws its name; when that cannot be done the handle is gone
  // all the same, and the caller learns why the name stays.
  winsys::detail::takeCloseFailure();
  object.reset();
  if (const DWORD error = winsys::detail::takeCloseFailure(); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  std::shared_ptr<winsys::KernelObject> object = winsys::lookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->wait(timeoutMs);
}
