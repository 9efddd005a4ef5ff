/*
 * Runs one request/reply exchange with a camera. Execute holds the command lock while Exchange
 * gets the camera in step, has the derived command build its packet, writes it and reads the
 * reply; ParseReply then makes the result. The virtual byte movers choose the route: the camera
 * object itself, or its transport.
 */
#include "commands_base.h"

#include "control_codes.h"
#include "zamo_device_base.h"

int CPacketCommand::Execute(void* argument) {
  std::lock_guard<std::recursive_mutex> lock(camera_.GetCommandLock());
  const int exchanged = Exchange(argument, kCommandChannel);
  return exchanged != 0 ? exchanged : ParseReply(argument);
}

WORD CPacketCommand::FillPacket(const CameraPacket::Parameters& parameters) {
  bulk_.Fill(parameters, sequence_);
  // The packet carries the counter from before the increment: the first request goes out as 0 and
  // the call returns 1.
  return ++sequence_;
}

const BYTE* CPacketCommand::Request(DWORD commandCode, DWORD argument) {
  parameters_ = CameraPacket::Parameters{commandCode, argument, 0, 0, 0, 0};
  FillPacket(parameters_);
  return bulk_.request().data();
}

int CPacketCommand::Exchange(void* argument, DWORD channel) {
  // Must come before the write: a reply left over from an earlier failure would otherwise be read
  // as the answer to this request.
  if (const int resync = camera_.BringInStep()) return resync;
  const BYTE* request = BuildRequest(argument, RequestLength());
  if (WriteBytes(channel, request, RequestLength()) <= 0) return camera_.Fail(DEVERR_WRITE_FAILED);
  // From here on a reply is under way: a failure leaves it (or the rest of it) on the channel.
  const int received = ReadBytes(channel, ReplyBuffer(ReplyLength()), ReplyLength());
  replyBytes_ = received > 0 ? static_cast<DWORD>(received) : 0;
  if (received <= 0) {
    camera_.MarkOutOfStep();
    return camera_.Fail(DEVERR_READ_FAILED);
  }
  return 0;
}

int AbstZamoCommand::ReadBytes(DWORD, void* buffer, DWORD length) { return camera_.Read(buffer, length); }

int AbstZamoCommand::WriteBytes(DWORD, const void* buffer, DWORD length) { return camera_.Write(buffer, length); }

int CD3kxCommand::ReadBytes(DWORD channel, void* buffer, DWORD length) {
  AbstDevice* transport = camera_.GetTransport();
  // Without a transport the count is 0, which Exchange treats as a failed read.
  return transport ? transport->Read(channel, camera_.Record(), buffer, length) : 0;
}

int CD3kxCommand::WriteBytes(DWORD channel, const void* buffer, DWORD length) {
  AbstDevice* transport = camera_.GetTransport();
  return transport ? transport->Write(channel, camera_.Record(), buffer, length) : 0;
}
