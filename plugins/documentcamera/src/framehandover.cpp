#include "framehandover.h"

#include <vector>

#include "zamo_frame_handover.h"

bool readHandedOverFrame(QPixmap& picture) {
  zamoprotocol::FrameSizeRecord record{};
  std::vector<char> bytes;
  if (!zamoprotocol::readFrameHandOver(record, bytes)) return false;
  // A failed decode leaves the picture null.
  picture = QPixmap();
  if (!bytes.empty())
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()), "JPEG");
  return true;
}
