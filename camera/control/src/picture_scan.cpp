/*
 * Finds a picture's dimensions by testing one byte position after another, without following
 * segment lengths.
 */
#include "picture_scan.h"

namespace {
constexpr DWORD kLastMarkerPosition = 767;
constexpr DWORD kWidthLowOffset = 8;  // the last byte the marker's fields need

// The first byte is the high one: 02 D0 gives 720.
WORD bigEndian(const BYTE* bytes) { return static_cast<WORD>(bytes[0] << 8 | bytes[1]); }
}  // namespace

bool scanStartOfFrame(const BYTE* bytes, DWORD size, PictureGeometry& geometry) {
  if (!bytes || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  // The second condition keeps p + 8 inside the picture: with size 20, p ends at 11.
  for (DWORD p = 0; p <= kLastMarkerPosition && p + kWidthLowOffset < size; ++p) {
    if (bytes[p] == 0xFF && bytes[p + 1] == 0xC0) {
      geometry.height = bigEndian(bytes + p + 5);
      geometry.width = bigEndian(bytes + p + 7);
      return true;
    }
  }
  return false;
}
