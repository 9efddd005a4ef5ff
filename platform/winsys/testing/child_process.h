#pragma once
// Helpers for tests that run a peer in a forked child process.
#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace testenv {

// Forks; the child runs body and leaves with its result through _exit (no static destructors, no
// test framework output). The destructor kills a child that still runs and reaps it.
class ChildProcess {
public:
  explicit ChildProcess(const std::function<int()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code, or 128 + the signal that ended the child.
  int wait();
  void kill();

private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// A pipe that carries 32-bit values between a test and its child (both ends stay open in both).
class ValuePipe {
public:
  ValuePipe();
  ~ValuePipe();
  ValuePipe(const ValuePipe&) = delete;
  ValuePipe& operator=(const ValuePipe&) = delete;

  void send(std::uint32_t value);
  // False when nothing came within timeoutMs.
  bool receive(std::uint32_t& value, int timeoutMs = 10000);

private:
  int fds_[2];
};

}  // namespace testenv
