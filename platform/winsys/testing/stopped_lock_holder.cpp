/*
 * Forks a child that takes a lock file, reports through the channel and stops itself, while the
 * parent watches /proc until the stop shows. Resuming lets the child run to its end and collects
 * its exit code.
 */
#include "stopped_lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "winsys/runtime.h"

namespace testenv {
namespace {

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The program name in parentheses may itself hold spaces or ')', so the last ')' counts: in "7
  // (a) b) T 1" the state T stands two places after it.
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

}  // namespace

StoppedLockHolder::StoppedLockHolder(const std::string& kind)
    : child_([kind](ChildProcess::Channel& channel) {
        // The lock file as the objects' creators take it.
        const std::string path = winsys::runtimeDirectory() + "/.lock." + kind;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
        channel.signal();
        // The open descriptor keeps the lock while the child is stopped.
        raise(SIGSTOP);
        return 0;
      }) {
  if (!child_.channel().await()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The child signals before it raises SIGSTOP, so the message alone does not prove that it has
  // stopped.
  while (processState(child_.pid()) != 'T') {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stopped_ = true;
}

StoppedLockHolder::~StoppedLockHolder() { resume(); }

bool StoppedLockHolder::resume() {
  // With 0 or a negative pid, kill() would address whole groups of processes.
  if (child_.pid() <= 0) return false;
  ::kill(child_.pid(), SIGCONT);
  return child_.wait() == 0;
}

}  // namespace testenv
