#include "framehandover.h"

#include <QImage>
#include <vector>

#include "zamo_frame_decoder.h"
#include "zamo_frame_handover.h"

bool readHandedOverFrame(QPixmap& picture, zamoprotocol::FramePixelsReader& pixels) {
  zamoprotocol::FrameSizeRecord record{};
  std::vector<char> bytes;
  if (!zamoprotocol::readFrameHandOver(record, bytes)) return false;
  picture = QPixmap();
  if (bytes.empty()) return true;
  // The player's own decode of these bytes, when it is there whole; else decode them here.
  QImage decoded;
  const bool shared = pixels.read(bytes, [&decoded](int width, int height) {
    decoded = QImage(width, height, QImage::Format_RGB32);
    return decoded.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(decoded.bits());
  });
  if (shared) {
    picture = QPixmap::fromImage(std::move(decoded));
    return true;
  }
  // A failed decode leaves the picture null.
  picture = QPixmap::fromImage(zamoprotocol::decodeFrame(bytes.data(), bytes.size()));
  return true;
}

bool readHandedOverFrame(QPixmap& picture) {
  zamoprotocol::FramePixelsReader pixels;
  return readHandedOverFrame(picture, pixels);
}
