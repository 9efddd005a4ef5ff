#include "read_image_thread.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "movie_ctl.h"
#include "winsys/clock.h"
#include "winsys/handles.h"

bool ReadImageThread::isRunning() const {
  HANDLE thread = getThreadHandle();
  return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

QImage* ReadImageThread::decode(const char* bytes, int size, std::unique_ptr<QImage> spare) {
  // Straight into the picture's own pixel layout (and the last picture's pixels where nobody holds them):
  // no second pass over the pixels, no fresh pages per frame.
  return decode(bytes, size, [&spare](const QSize&) { return spare && spare->isDetached() ? std::move(*spare) : QImage(); });
}

QImage* ReadImageThread::decode(const char* bytes, int size, const zamoprotocol::PictureAllocator& allocate) {
  auto picture = std::make_unique<QImage>(
      zamoprotocol::decodeFrame(bytes, size > 0 ? static_cast<std::size_t>(size) : 0, allocate));
  if (picture->isNull()) return nullptr;
  return picture.release();
}

bool ReadImageThread::recover() {
  source_->onReadError();
  return source_->isConnected();
}

int ReadImageThread::run() {
  // The last picture's pixels serve the next frame only when they are the reader's own: a picture in
  // the shared section may still be read by the page after the source lets it go.
  std::unique_ptr<QImage> spare;
  bool currentIsOwn = false;
  while (!stopRequested()) {
    char* bytes = nullptr;
    int size = 0;
    if (source_->getFrame(&bytes, &size) != 0) {
      if (!recover()) break;
      continue;  // retried at once while the camera answers
    }
    // The source keeps these very bytes until the next frame's: this pass reads them meanwhile.
    source_->adoptFrameBytes(bytes, size);
    if (size <= 0) bytes = nullptr;
    bool shared = false;
    QImage* picture = decode(bytes, size, [&](const QSize& dimensions) {
      QImage slot = source_->reservePicture(dimensions);
      shared = !slot.isNull();
      if (shared || !spare || !spare->isDetached()) return slot;
      return std::move(*spare);
    });
    if (!picture) {
      if (!recover()) break;
      continue;
    }
    spare = source_->setBitmap(picture, size);
    if (!currentIsOwn) spare.reset();
    currentIsOwn = !shared;
    source_->fireEvent(source_, 0, nullptr);
    Sleep(kFrameIntervalMs);
  }
  return 0;
}
