// Stand-in for the camera source while the program is built without it: no camera can be opened.
// The base class keeps the frame bytes and pictures so that tests can feed frames to the view.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "movie_ctl.h"

MovieCtl::MovieCtl() = default;

MovieCtl::~MovieCtl() {
  stopReading();
  delete picture_;
  std::free(frameBytes_);
}

int MovieCtl::open(void*) { return 0; }
int MovieCtl::close() {
  stopReading();
  setBitmap(nullptr);
  return 0;
}
int MovieCtl::start(void*) { return 0; }
int MovieCtl::zoom(int) { return 0; }
int MovieCtl::brightness(int) { return 0; }
int MovieCtl::focus(int) { return 0; }
bool MovieCtl::isConnected() { return false; }
void MovieCtl::onReadError() {}
int MovieCtl::getFrame(char**, int*) { return -1; }

namespace {
// No reader thread runs here; the sources that would have one are only noted.
std::mutex readingLock;
std::set<const MovieCtl*>& readingSources() {
  static std::set<const MovieCtl*> sources;
  return sources;
}
}  // namespace

int MovieCtl::startReading() {
  if (!isConnected()) return -1;
  std::lock_guard<std::mutex> guard(readingLock);
  readingSources().insert(this);
  return 0;
}

int MovieCtl::stopReading() {
  std::lock_guard<std::mutex> guard(readingLock);
  readingSources().erase(this);
  return 0;
}

bool MovieCtl::isReading() const {
  std::lock_guard<std::mutex> guard(readingLock);
  return readingSources().count(this) != 0;
}

int MovieCtl::getSize(int out[2]) {
  wox::ScopedLock guard(&lock_);
  if (status_ == 0 || !picture_) return -1;
  out[0] = picture_->width();
  out[1] = picture_->height();
  return 0;
}

int MovieCtl::getBitmapCopy(QImage** out) {
  wox::ScopedLock guard(&lock_);
  if (!picture_) return -1;
  *out = new QImage(picture_->copy());
  return 0;
}

void MovieCtl::setBitmap(QImage* picture) {
  QImage* old;
  {
    wox::ScopedLock guard(&lock_);
    old = picture_;
    picture_ = picture;
  }
  delete old;
}

void MovieCtl::storeFrameBytes(const char* bytes, int size) {
  wox::ScopedLock guard(&lock_);
  std::free(frameBytes_);
  frameBytes_ = nullptr;
  frameSize_ = 0;
  if (!bytes || size <= 0) return;
  frameBytes_ = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
  if (!frameBytes_) return;
  std::memcpy(frameBytes_, bytes, static_cast<std::size_t>(size));
  frameSize_ = size;
}

MovieCtl* createCameraSource(void*) { return nullptr; }
