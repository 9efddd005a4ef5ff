#include "movie_view.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "com/hresult.h"
#include "movie_ctl.h"
#include "player_protocol.h"
#include "root_manager.h"
#include "saturate.h"
#include "wox/exception.h"
#include "wox/rectutil.h"

namespace memo {

namespace {
MovieView::SourceFactory& sourceFactory() {
  static MovieView::SourceFactory factory;
  return factory;
}

MovieCtl* createSource() {
  if (sourceFactory()) return sourceFactory()();
  return createCameraSource(nullptr);
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

void MovieView::setSourceFactory(SourceFactory factory) { sourceFactory() = std::move(factory); }

MovieView::MovieView(QWidget* parent) : QWidget(parent), state_(PLAYER_STATE_CLOSED) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

MovieView::~MovieView() {
  RootManager::instance().detachView(this);
  close();
}

RECT MovieView::clientRect() const { return RECT{0, 0, width(), height()}; }

void MovieView::fire(int eventCode) { RootManager::instance().fire(this, 0, &eventCode); }

void MovieView::setState(int state) {
  if (state == -1 || state == state_) return;
  state_ = state;
  fire(EVENT_STATE_CHANGED);
}

int MovieView::open(const std::string&) {
  close();
  lastOpenResult_ = 0;
  const int result = openSource();
  lastOpenResult_ = result;
  if (result != 0 || !source_) close();
  return result;
}

int MovieView::openSource() {
  try {
    MovieCtl* source = createSource();
    if (!source) return E_FAIL;
    {
      wox::ScopedLock guard(&lock_);
      source_ = source;
    }
    source->addListener(this);
    // Frames decode straight into the pictures that the page shows.
    source->setPictureAllocator([this](const QSize& size) { return pixels_.reserve(size); });
    int result = source->start(nullptr);
    if (result != 0) return result;
    if (source->status() != 2 && source->status() != 4) {
      setState(PLAYER_STATE_PAUSED);
      fire(EVENT_OPENED);
      return 0;
    }
    result = source->startReading();
    if (result != 0) return result;
    setState(PLAYER_STATE_PLAYING);
    fire(EVENT_OPENED);
    return 0;
  } catch (const wox::Exception& e) {
    return e.code() ? e.code() : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

int MovieView::close() {
  MovieCtl* source;
  {
    wox::ScopedLock guard(&lock_);
    source = source_;
    source_ = nullptr;
  }
  setState(PLAYER_STATE_CLOSED);
  if (source) {
    source->removeListener(this);
    source->close();
    delete source;
  }
  return 0;
}

int MovieView::play() {
  if (!source_) return 0;
  const int result = source_->startReading();
  if (result == 0) {
    setState(PLAYER_STATE_PLAYING);
  } else {
    // The state stays as it was: the page asks it after the play and tells the user.
    std::fprintf(stderr, "ZamoPlayer: the camera did not start playing (%d)\n", result);
  }
  return result;
}

int MovieView::pause() {
  if (!source_) return 0;
  const int result = source_->stopReading();
  if (result == 0) setState(PLAYER_STATE_PAUSED);
  return result;
}

int MovieView::stop() {
  if (!source_) return 0;
  const int result = source_->stopReading();
  if (result == 0) {
    fire(EVENT_STOPPED);
    setState(PLAYER_STATE_STOPPED);
  }
  return result;
}

int MovieView::pauseOrStop() {
  if (!source_) return 0;
  if (source_->status() == 3 || (source_->getCapabilities() & SOURCE_CAN_PAUSE)) {
    pause();
  } else {
    stop();
  }
  return 0;
}

int MovieView::getCapabilities(int* flags) const {
  *flags = 0;
  if (!source_) return E_FAIL;
  *flags = source_->getCapabilities();
  return 0;
}

int MovieView::getFillColour(int* colour) const {
  if (!source_) return E_FAIL;
  *colour = source_->getFillColour();
  return 0;
}

int MovieView::getBitmapCopy(QImage** out) const {
  if (!source_) return E_FAIL;
  return source_->getBitmapCopy(out);
}

std::string MovieView::getSourceName() const { return kCameraSourceName; }

int MovieView::getImageInfo(int size[2], RECT* shown) const {
  size[0] = memo::width(layout_);
  size[1] = memo::height(layout_);
  *shown = shown_;
  return 0;
}

int MovieView::layout(int mode, bool fit) {
  if (!source_) return E_FAIL;
  int size[2];
  const int result = source_->getSize(size);
  if (result == 0) {
    pictureSize_[0] = size[0];
    pictureSize_[1] = size[1];
  }
  const RECT client = clientRect();
  spare_ = RECT{};
  const RECT picture{0, 0, pictureSize_[0], pictureSize_[1]};
  if (mode == 0 && fit) {
    wox::fitRect(layout_, client, picture, false, true);
  } else if (mode == 0) {
    layout_ = RECT{client.left, client.top, client.left + pictureSize_[0], client.top + pictureSize_[1]};
  } else {
    wox::centerRect(pictureSize_, client, true, layout_);
  }
  shown_ = layout_;
  scrollSizes_ = QSize(memo::width(client), memo::height(client));
  update();
  return result;
}

int MovieView::setZoom(double factor) {
  const int size[2] = {truncatedInt(memo::width(layout_) * factor), truncatedInt(memo::height(layout_) * factor)};
  const RECT client = clientRect();
  RECT bounds = client;
  if (size[0] > memo::width(client) || size[1] > memo::height(client)) {
    bounds = RECT{client.left, client.top, client.left + std::max(memo::width(client), size[0]),
                  client.top + std::max(memo::height(client), size[1])};
  }
  wox::centerRect(size, bounds, false, shown_);
  scrollSizes_ = QSize(size[0], size[1]);
  update();
  return 0;
}

int MovieView::onEvent(void* sender, int eventId, void*) {
  if (eventId != 0) return 0;
  {
    wox::ScopedLock guard(&lock_);
    if (!sender || sender != source_) return 0;
  }
  // The reader thread never touches the view: the publication runs on the view's own thread.
  QMetaObject::invokeMethod(this, [this] { publishFrame(0); }, Qt::QueuedConnection);
  return 0;
}

void MovieView::publishFrame(WPARAM wParam) {
  if (wParam != 0 || !source_) return;
  {
    // The frame's bytes and its picture taken together: a picture of other bytes (the reader caught
    // between the two) is published as none.
    wox::ScopedLock guard(&source_->frameLock());
    if (source_->frameBytes()) handOver_.publish(source_->frameBytes(), source_->frameSize(), shown_);
    publishPixels();
  }
  // Painting a picture that nobody can see is work for nothing.
  if (isVisible() && !covered_) update();
  fire(EVENT_NEW_FRAME);
}

void MovieView::setCovered(bool covered) {
  covered_ = covered;
  if (!covered_) update();
}

// The decoded picture goes beside the frame bytes, so that the page need not decode them again; a
// picture outside the shared pictures (or none) tells the page to decode the bytes itself.
void MovieView::publishPixels() {
  int sourceBytes = 0;
  const QImage picture = source_->sharedPicture(&sourceBytes);
  if (picture.isNull() || sourceBytes <= 0 || sourceBytes != source_->frameSize()) pixels_.publishNone();
  else pixels_.publish(picture, sourceBytes);
}

void MovieView::resizeEvent(QResizeEvent* event) {
  static int nesting = 0;
  if (nesting == 0) {
    ++nesting;
    if (_FRAME_CONTEXT* context = RootManager::instance().findContextOfView(this)) {
      if (context->view) context->view->layout(0, true);
    }
    --nesting;
  }
  QWidget::resizeEvent(event);
}

void MovieView::paintEvent(QPaintEvent* event) {
  // The background is erased around the picture area; while playing the latest picture is shown
  // there, placed by the layout.
  QPainter painter(this);
  QRegion background(event->rect());
  const QRect shown(shown_.left, shown_.top, shown_.right - shown_.left, shown_.bottom - shown_.top);
  // Painting reads the latest picture in place: no copy of its pixels per frame.
  const QImage picture = state_ == PLAYER_STATE_PLAYING && !shown.isEmpty() && source_ ? source_->sharedPicture() : QImage();
  if (!picture.isNull()) {
    painter.drawImage(shown, picture);
    background -= QRegion(shown);
  }
  for (const QRect& r : background) painter.fillRect(r, palette().window());
}

}  // namespace memo
