#pragma once
// The board's snapping grid.
#include <QPointF>

class CGridHelper {
public:
  // The nearest grid intersection. With onlyWhenShown the point is snapped only while the grid is
  // shown and snapping; otherwise it comes back unchanged.
  static QPointF snapToAnyIntersection(const QPointF& point, bool onlyWhenShown);
  static double gridSpacing();
  static void setGridSpacing(double spacing);
  static bool isSnapEnabled();
  static void setSnapEnabled(bool on);
};
