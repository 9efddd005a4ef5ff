/*
 * Plays the camera's side of a transfer from a script: tests queue raw replies per channel, Read
 * hands them out in order, and the transport calls are logged by name. A written request never
 * produces an answer, so whatever a camera is to read must be queued before the call that reads
 * it. Read and Ioctl report failure through the record's last error. The queue helpers build
 * packets and picture chunks byte by byte, and makeCamera puts the camera class of a model on top
 * of a transport.
 */
#include "fake_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device_control.h"
#include "zamo_device_models.h"

int FakeTransport::Open(CDeviceInfo* record) {
  log.push_back("open");
  if (openResult) record->SetDevice(reinterpret_cast<HANDLE>(1));
  return openResult;
}

int FakeTransport::Close(CDeviceInfo* record) {
  log.push_back("close");
  record->SetDevice(nullptr);
  return 1;
}

int FakeTransport::Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) {
  log.push_back("read" + std::to_string(channel));
  auto& queue = reads[channel];
  // An empty entry is a scripted failure in mid-sequence: it is consumed, so the next read gets
  // the entry behind it.
  if (queue.empty() || queue.front().empty()) {
    if (!queue.empty()) queue.pop_front();
    record->SetLastError(DEVERR_READ_TIMEOUT);
    return 0;
  }
  Bytes entry = std::move(queue.front());
  queue.pop_front();
  // Bytes beyond the asked length go with the entry: a 40-byte entry read with length 32 loses its
  // last 8.
  const std::size_t n = std::min<std::size_t>(entry.size(), length);
  std::memcpy(buffer, entry.data(), n);
  return static_cast<int>(n);
}

int FakeTransport::Write(DWORD channel, CDeviceInfo*, const void* buffer, DWORD length) {
  log.push_back("write" + std::to_string(channel));
  const auto* bytes = static_cast<const BYTE*>(buffer);
  writes[channel].emplace_back(bytes, bytes + length);
  return static_cast<int>(length);
}

int FakeTransport::Ioctl(DWORD, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) {
  char name[32];
  std::snprintf(name, sizeof(name), "ioctl:%X", ioctlCode);
  log.push_back(name);
  // Set on each request, so a zero ioctlError also clears an older error. The return value is 0
  // either way.
  record->SetLastError(ioctlError);
  if (ioctlCode == IOCTL_CAMERA_GET_STATE && buffers->output && !ioctlError) {
    std::memcpy(buffers->output, &state, sizeof(state));
  }
  return 0;
}

void FakeTransport::queueReply(DWORD channel, DWORD value, DWORD parameter3, DWORD parameter4) {
  CameraPacket reply;
  reply.fill({0, value, parameter3, parameter4, 0, 0}, 0);
  reads[channel].emplace_back(reply.data(), reply.data() + CameraPacket::kSize);
}

void FakeTransport::queueChunk(DWORD channel, const Bytes& payload) {
  // The 8 header bytes are 0xCC, so header bytes taken for payload show up in a comparison. An
  // empty payload still makes an 8-byte chunk, unlike an empty entry, which fails the read.
  Bytes chunk(8 + payload.size(), 0xCC);
  std::copy(payload.begin(), payload.end(), chunk.begin() + 8);
  reads[channel].push_back(std::move(chunk));
}

void FakeTransport::queueText(DWORD channel, const std::string& text) {
  Bytes reply(CameraPacket::kSize, 0);
  std::memcpy(reply.data() + CameraPacket::kTextOffset, text.data(),
              std::min<std::size_t>(text.size(), CameraPacket::kSize - CameraPacket::kTextOffset));
  reads[channel].push_back(std::move(reply));
}

int FakeTransport::count(const std::string& entry) const {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

Bytes payloadBytes(std::size_t length, int start) {
  Bytes bytes(length);
  // 251 is prime, so the pattern does not line up with power-of-two chunk sizes and a misplaced
  // chunk changes the bytes.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>((start + i) % 251);
  return bytes;
}

std::unique_ptr<CCameraBase> makeCamera(WORD modelId, CDeviceInfo* record, AbstDevice* transport) {
  switch (modelId) {
    case kModelD3k: return std::make_unique<CInterfaceD3k>(record, transport);
    case kModelD3kx: return std::make_unique<CInterfaceD3kx>(record, transport);
    case kModelV20q: return std::make_unique<CInterfaceV20q>(record, transport);
    case kModelV40q: return std::make_unique<CInterfaceV40q>(record, transport);
    default: return nullptr;
  }
}
