#pragma once
// A forked child process for tests that cross processes. The child runs a function and ends with
// _exit; parent and child hand turns to each other over two pipes, so no test sleeps for the other.
#include <sys/types.h>

#include <functional>

namespace testenv {

class ChildProcess {
public:
  class Channel {
  public:
    // Tells the other side that it may go on.
    void signal();
    // Waits for the other side's signal; false when it ended without signalling.
    bool await();

  private:
    friend class ChildProcess;
    int readFd = -1;
    int writeFd = -1;
  };

  // Forks; the child runs body with its end of the channel and exits with the returned status.
  explicit ChildProcess(const std::function<int(Channel&)>& body);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills a child that still runs, and reaps it.
  ~ChildProcess();

  // The child's process id (for signals); -1 once reaped.
  pid_t pid() const { return pid_; }
  // The parent's end of the channel.
  Channel& channel() { return channel_; }
  // Waits for the child's end: its exit status, or 128 + signal number.
  int wait();
  // SIGKILL, then reap.
  void kill();

private:
  pid_t pid_ = -1;
  Channel channel_;
};

}  // namespace testenv
