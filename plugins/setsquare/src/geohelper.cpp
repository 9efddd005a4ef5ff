/*
 * Turns an image file into a cursor, checking the path first, so that a cursor is allocated only
 * once the picture has been decoded.
 */
#include "geohelper.h"

#include <QFileInfo>
#include <QPixmap>

#include "velliqor/log.h"

QCursor* CGeoHelper::loadCursor(const QString& name, const QPoint& hotSpot) {
  VELLIQOR_TRACE_SCOPE(".\\dizuvururu", "CGeoHelper::loadCursor");
  if (name.isEmpty()) return nullptr;
  const QString file = name + QStringLiteral(".png");
  const QFileInfo info(file);
  if (!info.exists() || !info.isReadable()) return nullptr;
  QPixmap pixmap;
  if (!pixmap.load(file, "PNG") || pixmap.isNull()) return nullptr;
  return new QCursor(pixmap, hotSpot.x(), hotSpot.y());
}
