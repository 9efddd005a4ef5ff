#pragma once
// The 32-byte packet of every camera command request and reply (little-endian):
//   0 u16 0 | 2 u16 sequence | 4 u32 24 (parameter bytes) | 8..31 six u32 parameters.
#include <array>
#include <cstddef>
#include <string>

#include "winsys/types.h"

constexpr DWORD CAMCMD_ZOOM = 0xE0;
constexpr DWORD CAMCMD_AUTO_FOCUS = 0xE1;
constexpr DWORD CAMCMD_IRIS = 0xE2;
constexpr DWORD CAMCMD_FOCUS = 0xEA;
constexpr DWORD CAMCMD_JPEG_PICTURE = 0x808E;
constexpr DWORD CAMCMD_MODEL_NAME = 0x8B10;
constexpr DWORD CAMCMD_FIRMWARE_VERSION = 0x8B11;

class CameraPacket {
public:
  static constexpr std::size_t kSize = 32;
  static constexpr std::size_t kParameterCount = 6;
  static constexpr DWORD kParameterBytes = 24;
  static constexpr std::size_t kTextOffset = 12;
  using Parameters = std::array<DWORD, kParameterCount>;

  CameraPacket() { bytes_.fill(0); }

  // Writes a request: the command code goes into parameter 1's low 16 bits.
  void fill(const Parameters& parameters, WORD sequence);

  // The u32 at a byte offset (offsets 0 to 28).
  DWORD u32At(std::size_t offset) const;
  // Parameter n (1 to 6): the u32 at 8 + 4 * (n - 1).
  DWORD parameter(std::size_t n) const { return u32At(8 + 4 * (n - 1)); }
  // The reply text from byte 12 up to the first zero or the end of the packet.
  std::string text() const;

  BYTE* data() { return bytes_.data(); }
  const BYTE* data() const { return bytes_.data(); }

private:
  std::array<BYTE, kSize> bytes_;
};

// A command's request and reply packets.
class CBulkData {
public:
  void Fill(const CameraPacket::Parameters& parameters, WORD sequence) { request_.fill(parameters, sequence); }
  CameraPacket& request() { return request_; }
  CameraPacket& reply() { return reply_; }
  const CameraPacket& reply() const { return reply_; }

private:
  CameraPacket request_;
  CameraPacket reply_;
};
