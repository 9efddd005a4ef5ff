#include "framehandover.h"

#include <QImage>
#include <vector>

#include "zamo_frame_decoder.h"
#include "zamo_frame_handover.h"

bool readHandedOverFrame(QPixmap& picture, zamoprotocol::FramePixelsReader& pixels) {
  zamoprotocol::FrameSizeRecord record{};
  if (!zamoprotocol::readFrameRecord(record)) return false;
  picture = QPixmap();
  if (record.byteCount == 0) return true;
  // The player's own picture of this frame, shown where it lies: no copy, no second decode.
  QImage shared = pixels.take(record.byteCount);
  if (!shared.isNull()) {
    picture = QPixmap::fromImage(std::move(shared));
    return true;
  }
  std::vector<char> bytes;
  if (!zamoprotocol::readFrameHandOver(record, bytes)) return false;
  // A failed decode leaves the picture null.
  if (!bytes.empty()) picture = QPixmap::fromImage(zamoprotocol::decodeFrame(bytes.data(), bytes.size()));
  return true;
}

bool readHandedOverFrame(QPixmap& picture) {
  zamoprotocol::FramePixelsReader pixels;
  return readHandedOverFrame(picture, pixels);
}
