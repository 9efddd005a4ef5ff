/*
 * Copies ink into bounded form and, separately, checks its amount without changing it.
 */
#include "ink_bounds.h"

#include <algorithm>
#include <cmath>

namespace ink {

Strokes boundedInk(const Strokes& strokes) {
  const auto clamped = [](double v) { return std::clamp(v, -kLargestCoordinate, kLargestCoordinate); };
  Strokes bounded;
  bounded.reserve(strokes.size());
  for (const Stroke& stroke : strokes) {
    bounded.emplace_back();
    bounded.back().reserve(stroke.size());
    for (const Point& p : stroke) {
      // Clamping would leave NaN as it is, so a point with either coordinate non-finite is dropped
      // whole.
      if (std::isfinite(p.x) && std::isfinite(p.y)) bounded.back().push_back({clamped(p.x), clamped(p.y)});
    }
  }
  return bounded;
}

// Too many strokes are refused before any points are counted.
bool isReadableAmount(const Strokes& strokes) {
  if (strokes.size() > kMostStrokes) return false;
  size_t points = 0;
  for (const Stroke& stroke : strokes) points += stroke.size();
  return points <= kMostPoints;
}

}  // namespace ink
