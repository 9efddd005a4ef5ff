/*
 * Runs the virtual run() on a Windows thread and keeps its handle in a ThreadObject. Without a
 * started thread, join succeeds at once and the handle getter returns null.
 */
#include "wox/uthread.h"

#include "winsys/handles.h"

namespace wox {

// Owns the thread's handle.
class UThread::ThreadObject {
public:
  ThreadObject(HANDLE handle, DWORD id) : handle(handle), id(id) {}
  ~ThreadObject() { CloseHandle(handle); }
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;

  const HANDLE handle;
  const DWORD id;
};

UThread::UThread() = default;

UThread::~UThread() {
  finish(true);
  thread_.reset();
}

int UThread::run() { return 0; }

DWORD UThread::threadProcedure(LPVOID self) { return static_cast<DWORD>(static_cast<UThread*>(self)->run()); }

HRESULT UThread::start(int priority) {
  // Closes only the handle of an earlier thread; it does not wait for that thread to end.
  thread_.reset();
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, threadProcedure, this, CREATE_SUSPENDED, &id);
  if (!handle) return E_FAIL;
  // The thread is created suspended, so thread_ and the priority are set before run() begins.
  thread_ = std::make_unique<ThreadObject>(handle, id);
  SetThreadPriority(handle, priority);  // an unknown priority leaves the normal one, as before
  ResumeThread(handle);
  return S_OK;
}

HRESULT UThread::join() {
  if (!thread_) return S_OK;
  // A thread waiting for its own end would never wake.
  if (thread_->id == GetCurrentThreadId()) return E_FAIL;
  WaitForSingleObject(thread_->handle, INFINITE);
  return S_OK;
}

HANDLE UThread::getThreadHandle() const { return thread_ ? thread_->handle : nullptr; }

DWORD UThread::resume() { return thread_ ? ResumeThread(thread_->handle) : static_cast<DWORD>(-1); }

int UThread::finish(bool wait) {
  if (wait) join();
  return 0;
}

}  // namespace wox
