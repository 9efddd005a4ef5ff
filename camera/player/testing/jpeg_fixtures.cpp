#include "jpeg_fixtures.h"

namespace frametest {

QByteArray declaringSize(QByteArray jpeg, int width, int height) {
  // Segments from the start-of-image marker on: FF, kind, big-endian length (which counts itself).
  for (int at = 2; at + 8 < jpeg.size();) {
    if (static_cast<unsigned char>(jpeg[at]) != 0xFF) break;
    const auto kind = static_cast<unsigned char>(jpeg[at + 1]);
    if (kind == 0xC0) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width);
      break;
    }
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
  }
  return jpeg;
}

}  // namespace frametest
