#pragma once
// Misbehaviour the simulated camera can be told to show.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace camsim {

enum class FaultKind {
  Delay,             // the reply comes delayMs late
  Drop,              // no reply at all
  ShortReply,        // half the reply
  LongReply,         // the reply with 16 bytes more
  EmptyReply,        // a reply of no bytes
  SizeZero,          // a picture announced with 0 bytes (and none sent)
  SizeHuge,          // a picture announced with 0x7FFFFFF0 bytes
  SizeMismatch,      // a picture announced with sizeDelta bytes more (or fewer) than it has
  ChunkShort,        // the chunk is 4 bytes, shorter than its header
  ChunkLong,         // the chunk carries 65536 bytes of payload
  Stall,             // nothing more is sent before the chunk for delayMs (0: until unplugged)
  UnplugMidPicture,  // the camera is unplugged before the chunk
  BrokenJpeg,        // the picture's data is not a decodable JPEG
  StateZero,         // the driver answers state 0 although the camera is plugged
  RefuseOpen,        // the endpoint refuses to open
};

enum class FaultTarget { Command, Request };

constexpr std::uint32_t kAnyCode = 0xFFFFFFFFu;

struct Fault {
  explicit Fault(FaultKind kind = FaultKind::Delay, FaultTarget target = FaultTarget::Command,
                 std::uint32_t code = kAnyCode)
      : kind(kind), target(target), code(code) {}
  // A reply to a camera command (or a driver request) that comes ms late.
  static Fault delayed(FaultTarget target, std::uint32_t code, std::uint32_t ms) {
    Fault fault(FaultKind::Delay, target, code);
    fault.delayMs = ms;
    return fault;
  }

  FaultKind kind;
  // Replies: which camera command (low 16 bits of parameter 1) or which driver request the fault
  // applies to; kAnyCode for all.
  FaultTarget target;
  std::uint32_t code;
  int chunk = 0;             // chunk faults: the index of the chunk in the picture
  std::string endpoint;      // RefuseOpen: the endpoint ("PIPE03", "control", ...)
  std::uint32_t delayMs = 0; // Delay, Stall
  std::int64_t sizeDelta = 0;
  bool lasting = false;      // else it fires once
};

// Parses "kind key=value ..." as the daemon's control interface takes it, e.g.
// "delay cmd=0xE0 ms=7000", "refuse-open endpoint=PIPE03 lasting", "chunk-short chunk=1".
std::optional<Fault> parseFault(const std::string& text, std::string* error);

// The faults of one camera; taking a one-shot fault removes it.
class FaultList {
public:
  void add(const Fault& fault);
  void clear();
  // The first fault of one of the kinds that matches; one-shot faults are removed.
  std::optional<Fault> take(const std::vector<FaultKind>& kinds, FaultTarget target, std::uint32_t code);
  std::optional<Fault> takeChunk(const std::vector<FaultKind>& kinds, int chunk);
  std::optional<Fault> takeEndpoint(const std::string& endpoint);
  std::optional<Fault> takeKind(FaultKind kind);

private:
  template <class Match>
  std::optional<Fault> takeIf(Match match);
  std::mutex mutex_;
  std::vector<Fault> faults_;
};

}  // namespace camsim
