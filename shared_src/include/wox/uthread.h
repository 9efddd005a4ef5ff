#pragma once
// Base class of a worker thread: a subclass overrides run, the owner starts the thread, waits for it
// and destroys it. The thread handle stays (also after the thread ended) until the next start or the
// destructor.
//
// The base destructor waits for run to return, but by then the subclass's own members are gone: a
// subclass whose run uses them ends the thread in its own destructor (finish(true)).
#include <memory>

#include "winsys/thread.h"

namespace wox {

class UThread {
public:
  UThread();
  virtual ~UThread();
  UThread(const UThread&) = delete;
  UThread& operator=(const UThread&) = delete;

  // Starts run on a new thread with the given priority (passed on unchanged). A handle left from an
  // earlier start is closed first. S_OK, or E_FAIL when no thread could be created.
  HRESULT start(int priority);
  // Waits without time limit for the thread to end. S_OK also when never started; E_FAIL when called
  // from the worker thread itself, which would wait for ever.
  HRESULT join();
  HANDLE getThreadHandle() const;
  // ResumeThread on the handle: the previous suspend count, (DWORD)-1 without a thread.
  DWORD resume();
  // Joins when wait is set; always 0.
  int finish(bool wait);

protected:
  // The thread's work; its result becomes the thread's exit code.
  virtual int run();

private:
  static DWORD threadProcedure(LPVOID self);

  class ThreadObject;
  std::unique_ptr<ThreadObject> thread_;
};

}  // namespace wox
