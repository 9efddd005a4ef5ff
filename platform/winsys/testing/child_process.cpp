/*
 * Forks a child joined to its parent by two one-way pipes and passes single bytes over them as
 * turns. Each side closes the pipe ends it does not use, so that the end of one process reaches
 * the other's await as end of stream. Once wait has reaped the child it sets pid_ to -1, which
 * keeps later calls from touching a process id that may be reused.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testenv {

void ChildProcess::Channel::signal() {
  const char token = 1;
  while (write(writeFd, &token, 1) < 0 && errno == EINTR) {
  }
}

bool ChildProcess::Channel::await() {
  char token = 0;
  ssize_t got;
  while ((got = read(readFd, &token, 1)) < 0 && errno == EINTR) {
  }
  return got == 1;
}

ChildProcess::ChildProcess(const std::function<int(Channel&)>& body) {
  int toChild[2], toParent[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(toParent, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(toChild[1]);
    close(toParent[0]);
    Channel own;
    own.readFd = toChild[0];
    own.writeFd = toParent[1];
    int status = 99;
    try {
      status = body(own);
    } catch (...) {
      // An exception must not leave the child's branch, or the child would go on running the
      // parent's code.
      status = 98;
    }
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent.
    _exit(status);
  }
  close(toChild[0]);
  close(toParent[1]);
  if (pid_ < 0) {
    close(toParent[0]);
    close(toChild[1]);
    throw std::runtime_error("fork failed");
  }
  channel_.readFd = toParent[0];
  channel_.writeFd = toChild[1];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) kill();
  close(channel_.readFd);
  close(channel_.writeFd);
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // Exit status 3 gives 3; death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  wait();
}

}  // namespace testenv
