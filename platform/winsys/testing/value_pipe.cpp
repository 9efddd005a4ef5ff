/*
 * Passes values as their raw bytes through a pipe, with a time limit on the reading side.
 */
#include "value_pipe.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testenv {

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
  // A failed poll, also one interrupted by a signal, answers false like a timeout.
  if (poll(&p, 1, timeoutMs) != 1) return false;
  return read(fds_[0], &value, sizeof value) == sizeof value;
}

}  // namespace testenv
