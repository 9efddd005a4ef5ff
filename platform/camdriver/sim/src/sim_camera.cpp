/*
 * Plays the camera behind a PlugSession. The session's threads deliver messages to onMessage,
 * which passes control requests to onRequest and command packets to onCommand; answers leave
 * through sendReply or, for pictures, sendPicture. Before answering, these methods ask faults_ for
 * a fault that fits and bend the answer accordingly. mutex_ guards the state, log, optics, session
 * pointers and last picture, and is not held while sending or sleeping.
 */
#include <algorithm>
#include <cstring>

#include "camdriver/device_root.h"
#include "camdriver/interface_classes.h"
#include "camdriver/wire.h"
#include "camsim/simulator.h"
#include "optics.h"
#include "plug_session.h"
#include "winsys/clock.h"
#include "winsys/errors.h"

namespace camsim {
namespace {

// Bytes 0 to 7 are a header that the reply repeats, 8 to 11 the command and 12 to 15 its argument;
// replies carry their results from byte 12.
constexpr std::size_t kPacketSize = 32;
constexpr std::uint32_t kCmdZoom = 0xE0;
constexpr std::uint32_t kCmdAutoFocus = 0xE1;
constexpr std::uint32_t kCmdIris = 0xE2;
constexpr std::uint32_t kCmdFocus = 0xEA;
constexpr std::uint32_t kCmdPicture = 0x808E;
constexpr std::uint32_t kCmdModelName = 0x8B10;
constexpr std::uint32_t kCmdFirmwareVersion = 0x8B11;
// A chunk starts with its index and its payload size, four bytes each.
constexpr std::size_t kChunkHeader = 8;
// Includes the header, which leaves 65528 bytes of picture in a full chunk.
constexpr std::size_t kChunkLimit = 65536;
// 16 below 2^31, so it is still positive when read as a signed 32-bit number.
constexpr std::uint32_t kHugeSize = 0x7FFFFFF0u;

// Reads in the machine's byte order and gives 0 where fewer than four bytes are left. memcpy
// allows unaligned offsets, such as 1 and 5 in a request.
std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The caller makes sure that offset + 4 lies within bytes.
void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

Bytes u32Bytes(std::uint32_t value) {
  Bytes bytes(4);
  putU32(bytes, 0, value);
  return bytes;
}

// A reply text starts at byte 12 and runs to its zero byte or the end of the packet.
void putText(Bytes& reply, const std::string& text) {
  // 20 bytes: a text that long or longer fills the packet and has no zero byte after it.
  const std::size_t room = kPacketSize - 12;
  std::memcpy(reply.data() + 12, text.data(), std::min(room, text.size()));
}

}  // namespace

// Indexed by the argument of model 2's picture command: 2 selects 1280 by 960.
const Resolution kD3kxResolutions[4] = {{640, 480}, {1024, 768}, {1280, 960}, {1600, 1200}};

CameraConfig CameraConfig::forModel(int model) {
  CameraConfig config;
  config.model = model;
  config.modelName = "D-3kx";
  config.versions[0] = "H 1.04";
  config.versions[1] = "M 2.11";
  config.versions[2] = "E 0.98";
  if (model == 4) {
    config.width = 1280;
    config.height = 960;
  }
  return config;
}

SimCamera::SimCamera(Simulator& simulator, int id, CameraConfig config)
    : simulator_(simulator), id_(id), config_(std::move(config)), optics_(std::make_unique<Optics>()) {}

SimCamera::~SimCamera() {
  std::unique_ptr<PlugSession> session;
  std::vector<std::unique_ptr<PlugSession>> retired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The sessions are moved out under the lock but destroyed after it is released. Their
    // destructors join threads that may themselves be waiting for mutex_.
    session = std::move(session_);
    retired.swap(retired_);
  }
}

std::vector<std::string> SimCamera::endpoints() const {
  // The pipes work in pairs: commands arrive on PIPE02 and PIPE04, and their replies go out on
  // PIPE01 and PIPE03.
  if (config_.model == 2) return {camdriver::kControlEndpoint, "PIPE01", "PIPE02", "PIPE03", "PIPE04"};
  return {camdriver::kControlEndpoint, camdriver::kDataEndpoint};
}

std::string SimCamera::devicePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A session that was stopped from one of its own threads may still exist, but it counts as
  // unplugged.
  return session_ && !session_->stopped() ? session_->devicePath() : std::string();
}

bool SimCamera::plugged() const { return !devicePath().empty(); }

void SimCamera::plug() {
  std::vector<std::unique_ptr<PlugSession>> retired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plugging in a camera that is already plugged in changes nothing.
    if (session_ && !session_->stopped()) return;
    if (session_) retired_.push_back(std::move(session_));
    retired.swap(retired_);
  }
  retired.clear();  // joins the threads of earlier plug-ins
  // Built without mutex_, as this does file system work and starts a thread. If it throws,
  // session_ stays null and the camera remains unplugged.
  auto session = std::make_unique<PlugSession>(*this, simulator_.nextDevicePath(config_.model));
  std::lock_guard<std::mutex> lock(mutex_);
  session_ = std::move(session);
}

void SimCamera::unplug() {
  std::unique_ptr<PlugSession> session;
  std::vector<std::unique_ptr<PlugSession>> retired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session = std::move(session_);
    retired.swap(retired_);
  }
  // Destroying the sessions stops them and joins their threads.
}

void SimCamera::unplugFrom(PlugSession& session) {
  // Runs on one of the session's own threads: stop it now, join it later.
  session.stop();
  std::lock_guard<std::mutex> lock(mutex_);
  // If unplug or the destructor has already taken the session, that caller joins it and nothing is
  // left to do here.
  if (session_.get() == &session) retired_.push_back(std::move(session_));
}

std::vector<LogEntry> SimCamera::log(const std::string& endpoint) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<LogEntry> entries;
  for (const LogEntry& entry : log_)
    if (endpoint.empty() || entry.endpoint == endpoint) entries.push_back(entry);
  return entries;
}

void SimCamera::clearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

CameraState SimCamera::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  CameraState state = state_;
  // The look depends on the time, so it is worked out at each call and not read from state_.
  state.look = optics_->lookAt(winsys::clock().nowMs());
  return state;
}

void SimCamera::record(const std::string& endpoint, std::uint32_t request, Bytes data) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back({endpoint, request, std::move(data)});
}

// Takes the fault from the list, so one that is not lasting refuses a single open.
bool SimCamera::refuseOpen(const std::string& endpoint) { return faults_.takeEndpoint(endpoint).has_value(); }

void SimCamera::peerRefused() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++state_.refusedPeers;
}

void SimCamera::onMessage(PlugSession& session, Connection& from, const Bytes& message) {
  if (message.empty()) return;
  if (from.endpoint() == camdriver::kControlEndpoint) {
    if (message[0] == camdriver::wire::kRequest) onRequest(session, from, message);
    return;
  }
  if (message[0] != camdriver::wire::kData) return;
  const Bytes payload(message.begin() + 1, message.end());
  // Recorded before any check of the packet, so the log also shows packets that onCommand ignores.
  // Data has no request code and is logged with 0.
  record(from.endpoint(), 0, payload);
  // Data on PIPE01 and PIPE03 is logged but never treated as a command.
  const bool commandChannel = from.endpoint() == camdriver::kDataEndpoint || from.endpoint() == "PIPE02" ||
                              from.endpoint() == "PIPE04";
  if (commandChannel) onCommand(session, from, payload);
}

void SimCamera::onRequest(PlugSession& session, Connection& from, const Bytes& message) {
  // After the type byte come the request code at 1 and the host's output room at 5; input data
  // starts at kRequestHeader.
  if (message.size() < camdriver::wire::kRequestHeader) return;
  const std::uint32_t code = u32At(message, 1);
  const std::uint32_t outputSize = u32At(message, 5);
  record(from.endpoint(), code, Bytes(message.begin() + camdriver::wire::kRequestHeader, message.end()));

  std::uint32_t result = ERROR_SUCCESS;
  Bytes output;
  if (code == camdriver::kRequestReset) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++state_.resets;
  } else if (code == camdriver::kRequestQuery) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++state_.queries;
    output.assign(camdriver::kQueryAnswerSize, 0);
    putU32(output, 0, static_cast<std::uint32_t>(config_.model));
  } else if (code == camdriver::kRequestGetState) {
    output = u32Bytes(faults_.take({FaultKind::StateZero}, FaultTarget::Request, code) ? 0 : 1);
  } else {
    result = ERROR_INVALID_FUNCTION;
  }
  // An answer that does not fit is left out whole, not cut: the host gets the error code alone.
  if (result == ERROR_SUCCESS && output.size() > outputSize) {
    result = ERROR_INSUFFICIENT_BUFFER;
    output.clear();
  }

  // Taken after the request has done its work, so a dropped answer still shows in the log and the
  // counters.
  const auto fault = faults_.take({FaultKind::Delay, FaultKind::Drop, FaultKind::ShortReply, FaultKind::LongReply,
                                   FaultKind::EmptyReply},
                                  FaultTarget::Request, code);
  if (fault) {
    if (fault->kind == FaultKind::Drop) return;
    // A delay of 0 waits until the session stops, so in that case no answer is sent.
    if (fault->kind == FaultKind::Delay && !session.sleepFor(fault->delayMs)) return;
    // Size faults touch only the output and not the result code before it: the 4-byte state answer
    // shrinks to 2 bytes or grows to 20.
    if (fault->kind == FaultKind::ShortReply) output.resize(output.size() / 2);
    if (fault->kind == FaultKind::LongReply) output.resize(output.size() + 16, 0x5A);
    if (fault->kind == FaultKind::EmptyReply) output.clear();
  }
  Bytes answer = u32Bytes(result);
  answer.insert(answer.end(), output.begin(), output.end());
  from.send(camdriver::wire::kAnswer, answer);
}

void SimCamera::onCommand(PlugSession& session, Connection& from, const Bytes& packet) {
  if (packet.size() != kPacketSize) return;  // the camera ignores what is not a command packet
  // Only the low 16 bits count, so 0x1808E is handled, and echoed in the reply, as 0x808E.
  const std::uint32_t command = u32At(packet, 8) & 0xFFFF;
  const std::uint32_t argument = u32At(packet, 12);
  Bytes reply(kPacketSize, 0);
  std::memcpy(reply.data(), packet.data(), 8);  // the request's header: sequence number and length
  putU32(reply, 8, command);

  // Replies go back on the channel the request came in on; model 2 answers on the paired pipe.
  std::shared_ptr<Connection> paired;
  Connection* to = &from;
  if (from.endpoint() == "PIPE02" || from.endpoint() == "PIPE04") {
    // paired keeps the connection alive until the reply is sent, even if its own thread ends
    // meanwhile.
    paired = session.latest(from.endpoint() == "PIPE02" ? "PIPE01" : "PIPE03");
    // Without an open answer pipe the command has no effect at all, as this comes before the
    // switch.
    if (!paired) return;
    to = paired.get();
  }

  switch (command) {
    case kCmdZoom:
    case kCmdFocus:
    case kCmdIris:
    case kCmdAutoFocus: {
      const std::uint64_t now = winsys::clock().nowMs();
      std::lock_guard<std::mutex> lock(mutex_);
      if (command == kCmdZoom) {
        // state_ keeps the raw argument of the last command; optics_ turns it into a movement over
        // time.
        state_.zoom = static_cast<int>(argument);
        optics_->zoom(argument, now);
      }
      if (command == kCmdFocus) state_.focus = static_cast<int>(argument);
      if (command == kCmdIris) {
        state_.iris = static_cast<int>(argument);
        optics_->iris(argument, now);
      }
      if (command == kCmdAutoFocus) {
        ++state_.autoFocus;
        optics_->autoFocus(now);
      }
      break;
    }
    case kCmdModelName:
      // Other models send the reply with its text left as zeros.
      if (config_.model == 2) putText(reply, config_.modelName);
      break;
    case kCmdFirmwareVersion:
      if (config_.model == 2 && argument < 3) putText(reply, config_.versions[argument]);
      break;
    case kCmdPicture: {
      int width = 0, height = 0;
      Bytes data = takePicture(argument, &width, &height);
      putU32(reply, 12, static_cast<std::uint32_t>(data.size()));
      if (config_.model == 4) {
        // Only model 4 states the picture's dimensions in its reply.
        putU32(reply, 16, static_cast<std::uint32_t>(width));
        putU32(reply, 20, static_cast<std::uint32_t>(height));
      }
      sendPicture(session, *to, std::move(reply), std::move(data));
      return;
    }
    default:
      // An unknown command is answered with all bits set in place of a result.
      putU32(reply, 12, 0xFFFFFFFFu);
      break;
  }
  sendReply(session, *to, command, std::move(reply));
}

void SimCamera::sendReply(PlugSession& session, Connection& to, std::uint32_t command, Bytes reply) {
  const auto fault = faults_.take({FaultKind::Delay, FaultKind::Drop, FaultKind::ShortReply, FaultKind::LongReply,
                                   FaultKind::EmptyReply},
                                  FaultTarget::Command, command);
  if (fault) {
    if (fault->kind == FaultKind::Drop) return;
    if (fault->kind == FaultKind::Delay && !session.sleepFor(fault->delayMs)) return;
    // With 32-byte packets a short reply has 16 bytes and a long one 48. An empty reply still goes
    // out as a message with just its type byte.
    if (fault->kind == FaultKind::ShortReply) reply.resize(kPacketSize / 2);
    if (fault->kind == FaultKind::LongReply) reply.resize(kPacketSize + 16, 0x5A);
    if (fault->kind == FaultKind::EmptyReply) reply.clear();
  }
  to.send(camdriver::wire::kData, reply);
}

Bytes SimCamera::takePicture(std::uint32_t argument, int* width, int* height) {
  *width = config_.width;
  *height = config_.height;
  if (config_.model == 2) {
    // Returns before the frame counter moves; sendPicture then announces size 0 and sends no
    // chunks.
    if (argument > 3) return Bytes();  // no such resolution: no picture
    *width = kD3kxResolutions[argument].width;
    *height = kD3kxResolutions[argument].height;
  }
  std::uint32_t counter;
  PictureLook look;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts each picture asked for, including those answered with the stored copy below.
    counter = ++state_.frames;
    look = optics_->lookAt(winsys::clock().nowMs());
  }
  if (config_.repeatPicture) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty on the first call, which goes on to encode a picture and store it; later calls return
    // those same bytes.
    if (!lastPicture_.empty()) return lastPicture_;
  }
  // Encoded without mutex_, so state queries and other commands need not wait for it.
  Bytes jpeg = encodeFrame(*width, *height, counter, look);
  // Models 1, 3, 4 send what follows the header the host has built in: the scan and the end marker.
  if (config_.model != 2) jpeg.erase(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scanOffset(jpeg)));
  // The zeros follow the end marker and only make the transfer longer.
  if (jpeg.size() < config_.padTo) jpeg.resize(config_.padTo, 0);
  if (faults_.takeKind(FaultKind::BrokenJpeg)) {
    // Wreck the markers at the start: no decoder finds a scan (or an image) in it.
    for (std::size_t i = 0; i < std::min<std::size_t>(jpeg.size(), 64); ++i) jpeg[i] = 0xA5;
  }
  if (config_.repeatPicture) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored after padding and wrecking, so a broken picture is repeated broken.
    lastPicture_ = jpeg;
  }
  return jpeg;
}

void SimCamera::sendPicture(PlugSession& session, Connection& to, Bytes reply, Bytes data) {
  // Only the announced size is altered by size faults. With a delta of -100 a picture of 50000
  // bytes is announced as 49900, yet all 50000 are sent.
  std::uint32_t announced = static_cast<std::uint32_t>(data.size());
  if (const auto fault = faults_.take({FaultKind::SizeZero, FaultKind::SizeHuge, FaultKind::SizeMismatch},
                                      FaultTarget::Command, kCmdPicture)) {
    if (fault->kind == FaultKind::SizeZero) announced = 0;
    if (fault->kind == FaultKind::SizeHuge) announced = kHugeSize;
    if (fault->kind == FaultKind::SizeMismatch)
      announced = static_cast<std::uint32_t>(static_cast<std::int64_t>(data.size()) + fault->sizeDelta);
  }
  putU32(reply, 12, announced);
  sendReply(session, to, kCmdPicture, std::move(reply));
  // Covers both an empty picture and the SizeZero fault: after a size of 0 no chunks follow.
  if (announced == 0) return;

  // A picture of 150000 bytes goes out as chunks of 65528, 65528 and 18944.
  const std::size_t payloadLimit = kChunkLimit - kChunkHeader;
  std::size_t offset = 0;
  for (int index = 0; offset < data.size(); ++index) {
    // At most one fault is taken per chunk, matched by the chunk's index from 0.
    const auto fault = faults_.takeChunk(
        {FaultKind::ChunkShort, FaultKind::ChunkLong, FaultKind::Stall, FaultKind::UnplugMidPicture}, index);
    if (fault && fault->kind == FaultKind::Stall && !session.sleepFor(fault->delayMs)) return;
    if (fault && fault->kind == FaultKind::UnplugMidPicture) {
      // The session is stopped and its connections are cut by this call, so the rest of the
      // picture is given up.
      unplugFrom(session);
      return;
    }
    const std::size_t payload = std::min(payloadLimit, data.size() - offset);
    Bytes chunk(kChunkHeader);
    putU32(chunk, 0, static_cast<std::uint32_t>(index));
    putU32(chunk, 4, static_cast<std::uint32_t>(payload));
    chunk.insert(chunk.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                 data.begin() + static_cast<std::ptrdiff_t>(offset + payload));
    // Leaves just the index, half a header.
    if (fault && fault->kind == FaultKind::ChunkShort) chunk.resize(4);
    // Filled up to 65544 bytes, 8 over the limit, while the header still gives the real payload
    // size.
    if (fault && fault->kind == FaultKind::ChunkLong) chunk.resize(kChunkLimit + kChunkHeader, 0x5A);
    if (!to.send(camdriver::wire::kData, chunk)) return;
    // Moves on by the full payload even after a short or long chunk, so the following chunks carry
    // the same bytes as without the fault.
    offset += payload;
  }
}

}  // namespace camsim
