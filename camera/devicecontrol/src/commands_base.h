#pragma once
// Camera commands: each control code that talks to the camera creates one command object, which
// writes a 32-byte request packet and reads a 32-byte reply under the camera's command lock.
#include <cstdint>

#include "camera_packet.h"
#include "winsys/types.h"

class CCameraBase;

// Zoom, focus and iris commands take a plain number where other commands take a structure.
inline void* numberArgument(DWORD number) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(number)); }
inline DWORD argumentNumber(void* argument) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(argument)); }

// Channels of a camera: command requests and replies, and (model 2 only) pictures.
constexpr DWORD kCommandChannel = 0;
constexpr DWORD kPictureChannel = 1;

class AbstCommand {
public:
  virtual ~AbstCommand() = default;
  // Fills the request packet for the argument; the request bytes, or null for commands without one.
  virtual const BYTE* BuildRequest(void* argument, DWORD length) = 0;
  // Turns the reply into the command's result.
  virtual int ParseReply(void* argument) { return 0; }
  virtual int Execute(void* argument) = 0;
};

// The request/reply exchange that the commands of every model share; the models differ only in how
// bytes reach the camera.
class CPacketCommand : public AbstCommand {
public:
  // Under the command lock: the request, the reply, then ParseReply.
  int Execute(void* argument) override;

  BYTE* ReplyBuffer(DWORD length) { return bulk_.reply().data(); }
  const CameraPacket& Reply() const { return bulk_.reply(); }
  WORD GetSequence() const { return sequence_; }
  DWORD RequestLength() const { return CameraPacket::kSize; }
  DWORD ReplyLength() const { return CameraPacket::kSize; }
  // How many bytes of the reply the last exchange really received.
  DWORD ReplyBytes() const { return replyBytes_; }
  // The reply's first result value (u32 at byte 12).
  DWORD GetReplyValue() const { return bulk_.reply().u32At(12); }
  // Writes the request from the parameters with the counter as sequence number; the new counter.
  WORD FillPacket(const CameraPacket::Parameters& parameters);

  // Brings the camera in step, sends the request for the argument on the channel and reads the reply.
  // 0, or the DEVERR code (also the camera's last error). Call with the command lock held.
  int Exchange(void* argument, DWORD channel);
  // Reads up to length bytes from the channel; the byte count, 0 on failure.
  virtual int ReadBytes(DWORD channel, void* buffer, DWORD length) = 0;

protected:
  explicit CPacketCommand(CCameraBase& camera) : camera_(camera) {}
  virtual int WriteBytes(DWORD channel, const void* buffer, DWORD length) = 0;
  // Sets the request from a command code and its argument and returns the request bytes.
  const BYTE* Request(DWORD commandCode, DWORD argument);

  CCameraBase& camera_;

private:
  CBulkData bulk_;
  WORD sequence_ = 0;
  DWORD replyBytes_ = 0;
  CameraPacket::Parameters parameters_{};
};

// Models 1, 3 and 4: bytes go through the camera object's Read and Write (its device file).
class AbstZamoCommand : public CPacketCommand {
public:
  int ReadBytes(DWORD channel, void* buffer, DWORD length) override;

protected:
  using CPacketCommand::CPacketCommand;
  int WriteBytes(DWORD channel, const void* buffer, DWORD length) override;
};
using V20qCommand = AbstZamoCommand;
using V40qCommand = AbstZamoCommand;

// Model 2: bytes go straight to the transport's pipes, commands on channel 0, pictures on channel 1.
class CD3kxCommand : public CPacketCommand {
public:
  int ReadBytes(DWORD channel, void* buffer, DWORD length) override;

protected:
  using CPacketCommand::CPacketCommand;
  int WriteBytes(DWORD channel, const void* buffer, DWORD length) override;
};
