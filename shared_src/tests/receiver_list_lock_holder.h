#pragma once
// A child process's body that takes the receiver list's lock, says so, and keeps it until the test
// lets it go: for tests of what waits on that lock.
#include "child_process.h"
#include "wox/interproc_messages.h"
#include "wox/mutex.h"

namespace testenv {

inline int holdReceiverListLock(ChildProcess::Channel& channel) {
  wox::Mutex lock(wox::kReceiverListMutex, 1000);
  channel.signal();
  channel.await();
  return 0;
}

}  // namespace testenv
