#pragma once
// The signalled state of a thread or process object: set once with an exit code, waited for with a
// time-out. Waits on kernel objects use real time, as the objects they stand for do.
#include <condition_variable>
#include <mutex>

#include "winsys/types.h"

namespace winsys::detail {

class Completion {
public:
  void complete(DWORD exitCode);
  // WAIT_OBJECT_0 once completed, WAIT_TIMEOUT when the time ran out first.
  DWORD wait(DWORD timeoutMs);
  // True with the exit code once completed.
  bool completed(DWORD* exitCode);

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  DWORD exitCode_ = 0;
};

}  // namespace winsys::detail
