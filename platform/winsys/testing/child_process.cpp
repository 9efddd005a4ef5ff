#include "child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testenv {

ChildProcess::ChildProcess(const std::function<int()>& body) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 99;
    }
    std::fflush(nullptr);
    _exit(code);
  }
}

ChildProcess::~ChildProcess() {
  if (status_ < 0 && pid_ > 0) {
    kill();
    wait();
  }
}

int ChildProcess::wait() {
  if (status_ >= 0) return status_;
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0) {
  }
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

void ChildProcess::kill() {
  if (status_ < 0) ::kill(pid_, SIGKILL);
}

ValuePipe::ValuePipe() {
  if (pipe(fds_) != 0) throw std::runtime_error("pipe failed");
}

ValuePipe::~ValuePipe() {
  close(fds_[0]);
  close(fds_[1]);
}

void ValuePipe::send(std::uint32_t value) {
  if (write(fds_[1], &value, sizeof value) != sizeof value) std::abort();
}

bool ValuePipe::receive(std::uint32_t& value, int timeoutMs) {
  pollfd p{fds_[0], POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return false;
  return read(fds_[0], &value, sizeof value) == sizeof value;
}

}  // namespace testenv
