#include "picturescale.h"

#include <QImage>
#include <QPainter>

namespace {
// Halving with the painter's smooth filter averages two by two pixels; a side more than twice its
// goal is halved first, so that no pixel is skipped on the way down.
int nextSide(int side, int goal) { return side > 2 * goal ? (side + 1) / 2 : goal; }

QImage drawnAt(const QImage& source, const QSize& size) {
  QImage target(size, QImage::Format_ARGB32_Premultiplied);
  if (target.isNull()) return target;
  target.fill(Qt::transparent);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRect(QPoint(0, 0), size), source);
  return target;
}
}  // namespace

QPixmap scaledOnThisThread(const QPixmap& picture, const QSize& size) {
  if (picture.isNull() || size.isEmpty()) return QPixmap();
  QImage image = picture.toImage();
  while (image.size() != size) {
    image = drawnAt(image, QSize(nextSide(image.width(), size.width()), nextSide(image.height(), size.height())));
    if (image.isNull()) return QPixmap();
  }
  return QPixmap::fromImage(image);
}
