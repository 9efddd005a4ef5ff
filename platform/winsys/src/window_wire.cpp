#include "window_wire.h"

#include <sys/socket.h>

#include <cerrno>

namespace winsys::wire {

ReadResult readFrame(int fd, Frame& frame) {
  // One byte more than a frame, so that a longer packet shows as such instead of being cut silently.
  unsigned char buffer[sizeof(Frame) + 1];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::kNothing;
    if (n != static_cast<ssize_t>(sizeof(Frame))) return ReadResult::kClosed;
    __builtin_memcpy(&frame, buffer, sizeof(Frame));
    return ReadResult::kFrame;
  }
}

bool writeFrame(int fd, const Frame& frame) {
  for (;;) {
    const ssize_t n = ::send(fd, &frame, sizeof frame, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof frame);
  }
}

}  // namespace winsys::wire
