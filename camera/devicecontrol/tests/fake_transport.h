#pragma once
// A scripted transport for camera tests: reads answer from per-channel queues, writes and driver
// requests are logged in the order they happen.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_packet.h"
#include "commands_base.h"
#include "control_codes.h"
#include "abst_device.h"
#include "ioctl_codes.h"
#include "zamo_device_base.h"

using Bytes = std::vector<BYTE>;

class FakeTransport : public AbstDevice {
public:
  // A read answers the front entry of its channel's queue (cut to the length asked); an empty queue
  // or an empty entry fails the read.
  std::deque<Bytes> reads[2];
  std::vector<Bytes> writes[2];
  // "open", "close", "write0", "read1", "ioctl:222000" ... in call order.
  std::vector<std::string> log;
  int openResult = 1;
  // The outcome a driver request leaves as the record's last error, and the state it answers.
  DWORD ioctlError = 0;
  DWORD state = 1;

  int Open(CDeviceInfo* record) override;
  int Close(CDeviceInfo* record) override;
  int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) override;
  int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) override;
  int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) override;

  // Queues a picture reply announcing size (model 4: with width and height) and its chunks.
  void queueReply(DWORD channel, DWORD value, DWORD parameter3 = 0, DWORD parameter4 = 0);
  void queueChunk(DWORD channel, const Bytes& payload);
  void queueText(DWORD channel, const std::string& text);
  int count(const std::string& entry) const;
};

// Payload bytes 0, 1, 2, ... (mod 251) of a given length, starting at a value.
Bytes payloadBytes(std::size_t length, int start = 0);

// A camera of a model on a record and a transport.
std::unique_ptr<CCameraBase> makeCamera(WORD modelId, CDeviceInfo* record, AbstDevice* transport);
