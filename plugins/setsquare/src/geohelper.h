#pragma once
#include <QCursor>
#include <QPoint>
#include <QString>

class CGeoHelper {
public:
  // Loads "<name>.png" as a cursor with the hot spot; null (nothing read) for an empty name, a
  // missing or unreadable file or one that is not a PNG. The caller owns the cursor.
  static QCursor* loadCursor(const QString& name, const QPoint& hotSpot);
};
