// The display zoom of the player logic: doubling up to the screen, halving down to one half.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cfloat>

#include "memo_logic.h"
#include "movie_view.h"
#include "root_manager.h"
#include "saturate.h"

namespace memo {

namespace {
QSize screenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(0, 0);
}
}  // namespace

void MemoLogic::scaleUp() {
  MovieView* v = view();
  if (!v) return;
  // After a scaleDown the previous zoom is the larger one, so this steps back to it: 1 goes down
  // to 0.5, then up to 1 again, and the next call doubles to 2.
  double d = previousZoom_ > zoom_ ? previousZoom_ : zoom_ * 2;
  d = std::min(d, static_cast<double>(FLT_MAX));
  const RECT client = v->clientRect();
  int size[2];
  RECT shown;
  v->getImageInfo(size, &shown);
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  int width = truncatedInt(size[0] * d);
  int height = truncatedInt(size[1] * d);
  // A doubling that overshoots the client area first stops at the fitting zoom, if the shown
  // picture still leaves room both ways: 640x480 in 1000x700 gives min(700/480, 1000/640), about
  // 1.46.
  if ((width > clientWidth || height > clientHeight) && shown.right - shown.left < clientWidth - 2 &&
      shown.bottom - shown.top < clientHeight - 2 && size[0] > 0 && size[1] > 0) {
    d = std::min(static_cast<double>(clientHeight) / size[1], static_cast<double>(clientWidth) / size[0]);
    width = truncatedInt(size[0] * d);
    height = truncatedInt(size[1] * d);
  }
  const QSize screen = screenSize();
  // Refused only when both sides exceed the screen; the two stored zooms then stay as they were.
  if (width > screen.width() && height > screen.height()) return;
  v->setZoom(d);
  previousZoom_ = zoom_;
  zoom_ = d;
}

void MemoLogic::scaleDown() {
  MovieView* v = view();
  if (!v) return;
  double factor = zoom_ > previousZoom_ ? previousZoom_ : zoom_ * 0.5;
  // A second call at this floor makes both zooms 0.5, so scaleUp then doubles to 1.
  if (factor <= 0.5) factor = 0.5;
  v->setZoom(factor);
  previousZoom_ = zoom_;
  zoom_ = factor;
}

}  // namespace memo
