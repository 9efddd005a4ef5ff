/*
 * Keeps the latest frame as raw bytes and as a decoded picture, and starts and stops the reader
 * thread that replaces them. The camera commands here are inert and isConnected answers false, so
 * startReading fails until a derived class overrides it. One lock guards both forms, their sizes
 * and the allocator, but not reader_ or status_. Closing stops the reader, then drops the picture
 * and the mutex handle; the frame bytes stay until the destructor.
 */
#include "movie_ctl.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "read_image_thread.h"
#include "winsys/clock.h"
#include "winsys/handles.h"

namespace {
constexpr unsigned kFirstPictureWaitMs = 10000;
constexpr unsigned kFirstPicturePollMs = 200;
}  // namespace

MovieCtl::MovieCtl() = default;

MovieCtl::~MovieCtl() {
  // A destructor does not dispatch to derived overrides, so a derived class has to close its own
  // device in its own destructor.
  MovieCtl::close();
  std::free(frameBytes_);
}

int MovieCtl::open(void*) { return 0; }

int MovieCtl::close() {
  stopReading();
  setBitmap(nullptr);
  if (cameraMutex_) {
    CloseHandle(cameraMutex_);
    cameraMutex_ = nullptr;
  }
  return 0;
}

int MovieCtl::start(void*) { return 0; }
int MovieCtl::zoom(int) { return 0; }
int MovieCtl::brightness(int) { return 0; }
int MovieCtl::focus(int) { return 0; }
bool MovieCtl::isConnected() { return false; }
void MovieCtl::onReadError() {}
int MovieCtl::getFrame(char**, int*) { return -1; }

int MovieCtl::startReading() {
  if (!isConnected()) return -1;
  if (!reader_) reader_ = new ReadImageThread(this);
  if (reader_->isRunning()) return 0;
  // A failed start leaves the stop flag set, so it is cleared before each try.
  reader_->setStop(false);
  if (reader_->start(0) != S_OK) {
    reader_->setStop(true);
    return -1;
  }
  return 0;
}

int MovieCtl::stopReading() {
  if (!reader_) return 0;
  reader_->setStop(true);
  // The object may be deleted only once its thread has ended.
  reader_->join();
  delete reader_;
  reader_ = nullptr;
  return 0;
}

bool MovieCtl::isReading() const { return reader_ && reader_->isRunning(); }

int MovieCtl::getSize(int out[2]) {
  if (status_ == 0 || !isReading()) return -1;
  // Looks at 0, 200, ... 10000 ms: 51 looks and 50 sleeps before giving up. The lock is free
  // during each sleep, so the reader can store the picture.
  for (unsigned waited = 0;; waited += kFirstPicturePollMs) {
    {
      wox::ScopedLock guard(&lock_);
      if (picture_) {
        out[0] = picture_->width();
        out[1] = picture_->height();
        return 0;
      }
    }
    if (waited >= kFirstPictureWaitMs) return -1;
    Sleep(kFirstPicturePollMs);
  }
}

int MovieCtl::getBitmapCopy(QImage** out) {
  wox::ScopedLock guard(&lock_);
  if (!picture_) return -1;
  *out = new QImage(picture_->copy());
  return 0;
}

QImage MovieCtl::sharedPicture(int* sourceBytes) {
  wox::ScopedLock guard(&lock_);
  if (sourceBytes) *sourceBytes = pictureSourceBytes_;
  return picture_ ? *picture_ : QImage();
}

std::unique_ptr<QImage> MovieCtl::setBitmap(QImage* picture, int sourceBytes) {
  std::unique_ptr<QImage> old;
  {
    wox::ScopedLock guard(&lock_);
    old.reset(picture_);
    picture_ = picture;
    pictureSourceBytes_ = sourceBytes;
  }
  return old;
}

void MovieCtl::setPictureAllocator(zamoprotocol::PictureAllocator allocate) {
  wox::ScopedLock guard(&lock_);
  allocate_ = std::move(allocate);
}

QImage MovieCtl::reservePicture(const QSize& size) {
  zamoprotocol::PictureAllocator allocate;
  {
    wox::ScopedLock guard(&lock_);
    // The allocator is copied so that it runs without the lock held.
    allocate = allocate_;
  }
  return allocate ? allocate(size) : QImage();
}

void MovieCtl::adoptFrameBytes(char* bytes, int size) {
  char* old = nullptr;
  {
    wox::ScopedLock guard(&lock_);
    old = frameBytes_;
    frameBytes_ = bytes && size > 0 ? bytes : nullptr;
    frameSize_ = frameBytes_ ? size : 0;
    // Ownership has passed even when the size is unusable: a block with size 0 is freed and stored
    // as null.
    if (!frameBytes_) std::free(bytes);
  }
  std::free(old);
}

void MovieCtl::storeFrameBytes(const char* bytes, int size) {
  char* copy = bytes && size > 0 ? static_cast<char*>(std::malloc(static_cast<std::size_t>(size))) : nullptr;
  if (copy) std::memcpy(copy, bytes, static_cast<std::size_t>(size));
  adoptFrameBytes(copy, copy ? size : 0);
}
