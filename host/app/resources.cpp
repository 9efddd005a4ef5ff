/*
 * Draws the host's small pictures in code and saves them as PNG files below a given folder. A
 * table gives each picture its path, its size in pixels and a drawing function; writePicture()
 * prepares the canvas, runs the function and saves the result. The context bar's buttons share
 * roundButton() as their ground and differ only in the symbol drawn on it.
 */
#include "resources.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {
using Drawing = std::function<void(QPainter&, int size)>;

bool writePicture(const QString& path, int size, const Drawing& draw) {
  QImage image(size, size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, size);
  }
  QDir().mkpath(QFileInfo(path).path());
  return image.save(path, "PNG");
}

// Leaves no pen and a dark brush set, which the symbols drawn next rely on.
void roundButton(QPainter& p, int s) {
  p.setPen(QPen(QColor(60, 90, 150), 1.5));
  p.setBrush(QColor(225, 235, 250));
  // The inset of 1 leaves room for half the pen's width, 0.75, outside the rectangle.
  p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 60, 110));
}
}  // namespace

bool writeHostResources(const QString& folder) {
  const QDir base(folder);
  struct Picture {
    const char* name;
    int size;
    Drawing draw;
  };
  const Picture pictures[] = {
      {"builtingui/workspace/documentcamera.png", 48,
       [](QPainter& p, int) {
         p.setPen(QPen(Qt::black, 2));
         p.setBrush(QColor(90, 90, 90));
         p.drawRect(QRectF(6, 38, 36, 6));      // base
         p.drawLine(QPointF(14, 38), QPointF(22, 12));  // arm
         p.setBrush(QColor(40, 120, 200));
         p.drawRoundedRect(QRectF(16, 4, 24, 12), 3, 3);  // head
       }},
      {"contextbar/insertscreenshotmovie.png", 36,
       [](QPainter& p, int s) {
         roundButton(p, s);
         p.drawRect(QRectF(8, 11, 20, 14));
         // The button's own light colour makes the circle look cut out of the dark body.
         p.setBrush(QColor(225, 235, 250));
         p.drawEllipse(QRectF(14, 13, 9, 9));
       }},
      {"contextbar/playmovie.png", 36,
       [](QPainter& p, int s) {
         roundButton(p, s);
         p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(27, 18), QPointF(12, 27)}));
       }},
      {"contextbar/pausemovie.png", 36,
       [](QPainter& p, int s) {
         roundButton(p, s);
         p.drawRect(QRectF(11, 9, 5, 18));
         p.drawRect(QRectF(20, 9, 5, 18));
       }},
      {"contextbar/zoominmovie.png", 36,
       [](QPainter& p, int s) {
         roundButton(p, s);
         // Both bars are centred on (18, 18), the middle of the 36 pixel picture: 9 + 18/2 and 16
         // + 4/2.
         p.drawRect(QRectF(9, 16, 18, 4));
         p.drawRect(QRectF(16, 9, 4, 18));
       }},
      {"contextbar/zoomoutmovie.png", 36,
       [](QPainter& p, int s) {
         roundButton(p, s);
         p.drawRect(QRectF(9, 16, 18, 4));
       }},
      {"cursors/quillmark_cursor.png", 32,
       [](QPainter& p, int) {
         // A pen whose tip is at (1, 30), the cursor's hot spot.
         QPainterPath pen;
         pen.moveTo(1, 30);
         pen.lineTo(5, 20);
         pen.lineTo(24, 1);
         pen.lineTo(30, 7);
         pen.lineTo(11, 26);
         pen.closeSubpath();
         p.setPen(QPen(Qt::black, 1.5));
         p.setBrush(QColor(250, 220, 120));
         p.drawPath(pen);
       }},
  };
  bool ok = true;
  // writePicture() stands before "&& ok", so one failure does not keep the remaining pictures from
  // being written.
  for (const Picture& picture : pictures) ok = writePicture(base.filePath(picture.name), picture.size, picture.draw) && ok;
  return ok;
}
