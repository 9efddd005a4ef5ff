#pragma once
// A process that takes one kind's folder lock in the runtime folder and then stops (as Ctrl-Z, a
// debugger or a frozen cgroup stops a program) while it holds it.
#include <string>

#include "child_process.h"

namespace testenv {

class StoppedLockHolder {
public:
  // kind: "sec", "mtx", "wnd".
  explicit StoppedLockHolder(const std::string& kind);
  // Continues it (it lets the lock go and ends).
  ~StoppedLockHolder();
  StoppedLockHolder(const StoppedLockHolder&) = delete;
  StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

  // True once it holds the lock and is stopped.
  bool stopped() const { return stopped_; }
  // SIGCONT; true when it then let the lock go and ended well.
  bool resume();

private:
  ChildProcess child_;
  bool stopped_ = false;
};

}  // namespace testenv
