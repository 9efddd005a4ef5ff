#pragma once
// The signalled state of a thread or process object: set once with an exit code, waited for with a
// time-out. Waits on kernel objects use real time, as the objects they stand for do.
//
// CompletionObject is the kernel object over one: signalled for ever once completed.
#include <condition_variable>
#include <mutex>

#include "winsys/handles.h"
#include "winsys/types.h"

namespace winsys::detail {

class Completion {
public:
  void complete(DWORD exitCode);
  // WAIT_OBJECT_0 once completed, WAIT_TIMEOUT when the time ran out first.
  DWORD wait(DWORD timeoutMs);
  // True with the exit code once completed.
  bool completed(DWORD* exitCode);
  // Multi-object waits register here to be woken at completion.
  bool addWaker(WaitWaker* waker);
  void removeWaker(const WaitWaker* waker);

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  DWORD exitCode_ = 0;
  WakerList wakers_;
};

class CompletionObject : public KernelObject {
public:
  explicit CompletionObject(Completion& completion) : completion_(completion) {}
  DWORD wait(DWORD timeoutMs) override { return completion_.wait(timeoutMs); }
  bool addWaker(WaitWaker* waker) override { return completion_.addWaker(waker); }
  void removeWaker(const WaitWaker* waker) override { completion_.removeWaker(waker); }

private:
  Completion& completion_;
};

}  // namespace winsys::detail
