#include "framehandover.h"

#include <QImage>
#include <vector>

#include "zamo_frame_handover.h"
#include "zamo_frame_pixels.h"

bool readHandedOverFrame(QPixmap& picture) {
  zamoprotocol::FrameSizeRecord record{};
  std::vector<char> bytes;
  if (!zamoprotocol::readFrameHandOver(record, bytes)) return false;
  picture = QPixmap();
  if (bytes.empty()) return true;
  // The player's own decode of these bytes, when it is there whole; else decode them here.
  QImage decoded;
  const bool shared = zamoprotocol::readFramePixels(bytes, [&decoded](int width, int height) {
    decoded = QImage(width, height, QImage::Format_RGB32);
    return decoded.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(decoded.bits());
  });
  if (shared) {
    picture = QPixmap::fromImage(std::move(decoded));
    return true;
  }
  // A failed decode leaves the picture null.
  picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()), "JPEG");
  return true;
}
