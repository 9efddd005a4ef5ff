/*
 * Turns a stroke into the integer array the ink objects take: points that are not finite are
 * dropped, and the rest are written as alternating x and y.
 */
#include "inkobjects.h"

#include <cmath>
#include <limits>

#include "com/safearray.h"

namespace {
LONG truncated(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, because converting a double outside the range of LONG
  // is undefined.
  if (value >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  if (value <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(value);
}
}  // namespace

QVector<QPointF> finitePoints(const QVector<QPointF>& points) {
  QVector<QPointF> finite;
  for (const QPointF& p : points) {
    if (std::isfinite(p.x()) && std::isfinite(p.y())) finite.append(p);
  }
  return finite;
}

bool makePacketData(const QVector<QPointF>& stroke, com::Variant& packets) {
  const QVector<QPointF> points = finitePoints(stroke);
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(2 * points.size()));
  if (!array) return false;
  for (LONG i = 0; i < points.size(); ++i) {
    LONG x = truncated(points[i].x());
    LONG y = truncated(points[i].y());
    // Point i fills elements 2i and 2i + 1, so (2.9, -2.9) as the second point puts 2 into element
    // 2 and -2 into element 3.
    LONG xIndex = 2 * i;
    LONG yIndex = 2 * i + 1;
    SafeArrayPutElement(array, &xIndex, &x);
    SafeArrayPutElement(array, &yIndex, &y);
  }
  VariantClear(packets.out());
  packets.vt = VT_ARRAY | VT_I4;
  packets.parray = array;
  return true;
}
