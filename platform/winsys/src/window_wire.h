#pragma once
// What travels on a window socket: one fixed-size frame per SOCK_SEQPACKET packet.
#include <cstdint>

namespace winsys::wire {

enum FrameKind : std::uint32_t {
  kPost = 1,   // a posted message
  kSend = 2,   // a sent message; sequence 0 asks for no reply
  kReply = 3,  // the window procedure's result for the send of that sequence (in lParam)
};

struct Frame {
  std::uint32_t kind;
  std::uint32_t window;  // the target window's id
  std::uint32_t message;
  std::uint32_t senderThread;
  std::uint64_t wParam;
  std::int64_t lParam;
  std::uint64_t sequence;
};
static_assert(sizeof(Frame) == 40, "the frame layout is shared by every process");

enum class ReadResult { kFrame, kNothing, kClosed };

// Reads one frame without blocking. A packet of another size, an error or the end of the stream give
// kClosed: the caller drops the connection.
ReadResult readFrame(int fd, Frame& frame);

// Writes one frame without blocking; false with errno set when it could not be written whole.
bool writeFrame(int fd, const Frame& frame);

}  // namespace winsys::wire
