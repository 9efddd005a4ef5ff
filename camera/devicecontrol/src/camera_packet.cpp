/*
 * Encodes requests and decodes replies byte by byte, so the little-endian layout does not depend
 * on the host's byte order.
 */
#include "camera_packet.h"

#include <algorithm>

namespace {
void putU16(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}
void putU32(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}
}  // namespace

void CameraPacket::fill(const Parameters& parameters, WORD sequence) {
  putU16(bytes_.data(), 0);
  putU16(bytes_.data() + 2, sequence);
  putU32(bytes_.data() + 4, kParameterBytes);
  // Only the low 16 bits of the first parameter are sent; its upper half goes out as zero.
  putU32(bytes_.data() + 8, parameters[0] & 0xFFFFu);
  for (std::size_t i = 1; i < kParameterCount; ++i) putU32(bytes_.data() + 8 + 4 * i, parameters[i]);
}

DWORD CameraPacket::u32At(std::size_t offset) const {
  DWORD value = 0;
  // Starts at the highest byte: 8E 80 00 00 reads as 0x808E.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[offset + i];
  return value;
}

std::string CameraPacket::text() const {
  const BYTE* begin = bytes_.data() + kTextOffset;
  const BYTE* end = std::find(begin, bytes_.data() + kSize, BYTE{0});
  return std::string(begin, end);
}
