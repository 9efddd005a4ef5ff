#include "read_image_thread.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "movie_ctl.h"
#include "winsys/clock.h"
#include "winsys/handles.h"
#include "zamo_frame_decoder.h"
#include "zamo_frame_pixels.h"

bool ReadImageThread::isRunning() const {
  HANDLE thread = getThreadHandle();
  return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

QImage* ReadImageThread::decode(const char* bytes, int size, std::unique_ptr<QImage> spare) {
  // Straight into the picture's own pixel layout (and the last picture's pixels where nobody holds them):
  // no second pass over the pixels, no fresh pages per frame.
  auto picture = std::make_unique<QImage>(zamoprotocol::decodeFrame(
      bytes, size > 0 ? static_cast<std::size_t>(size) : 0, spare ? std::move(*spare) : QImage()));
  if (picture->isNull()) return nullptr;
  return picture.release();
}

bool ReadImageThread::recover() {
  source_->onReadError();
  return source_->isConnected();
}

int ReadImageThread::run() {
  std::unique_ptr<QImage> spare;
  while (!stopRequested()) {
    char* bytes = nullptr;
    int size = 0;
    if (source_->getFrame(&bytes, &size) != 0) {
      if (!recover()) break;
      continue;  // retried at once while the camera answers
    }
    std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    source_->storeFrameBytes(bytes, size);
    QImage* picture = decode(bytes, size, std::move(spare));
    if (!picture) {
      if (!recover()) break;
      continue;
    }
    spare = source_->setBitmap(picture, size, zamoprotocol::frameHash(bytes, static_cast<std::size_t>(size)));
    source_->fireEvent(source_, 0, nullptr);
    Sleep(kFrameIntervalMs);
  }
  return 0;
}
