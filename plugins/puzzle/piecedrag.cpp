/*
 * Packs a piece into MIME data, unpacks it again and runs the drag that carries it. encode and
 * decode have to keep the same order, pixmap before home cell, since the stream carries no field
 * names.
 */
#include "piecedrag.h"

#include <QByteArray>
#include <QDataStream>
#include <QDrag>
#include <QIODevice>
#include <QMimeData>
#include <QPointer>

namespace PieceDrag {

namespace {
// Starts out empty, which makes exec use the real drag loop.
Runner& runner() {
  static Runner value;
  return value;
}

// Cells count from 0 on a board of 5 by 5: (4, 4) is the last one and (5, 0) is off the board.
bool isOnBoard(const QPoint& home) { return home.x() >= 0 && home.x() < 5 && home.y() >= 0 && home.y() < 5; }
}  // namespace

bool hasPiece(const QMimeData* mime) { return mime && mime->hasFormat(QLatin1String(kMimeType)); }

QMimeData* encode(const QPixmap& pixmap, const QPoint& home) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << pixmap << home;
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kMimeType), bytes);
  return mime;
}

bool decode(const QMimeData* mime, QPixmap* pixmap, QPoint* home) {
  if (!hasPiece(mime)) return false;
  QDataStream stream(mime->data(QLatin1String(kMimeType)));
  QPixmap readPixmap;
  QPoint readHome;
  stream >> readPixmap >> readHome;
  // Both values were read into locals, so a failed decode leaves the caller's variables untouched.
  if (stream.status() != QDataStream::Ok || !isOnBoard(readHome)) return false;
  if (pixmap) *pixmap = readPixmap;
  if (home) *home = readHome;
  return true;
}

bool decodeHome(const QMimeData* mime, QPoint* home) { return decode(mime, nullptr, home); }

Qt::DropAction exec(QDrag* drag) {
  // The drag may be deleted while its loop runs; the guard then turns null and the release is
  // skipped.
  QPointer<QDrag> guard(drag);
  const Qt::DropAction result = runner() ? runner()(drag) : drag->exec(Qt::MoveAction);
  if (guard) guard->deleteLater();
  return result;
}

void setRunner(Runner value) { runner() = std::move(value); }

}  // namespace PieceDrag
