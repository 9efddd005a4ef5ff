/*
 * Computes bounding boxes, both overloads through extend, and point-to-segment distances.
 */
#include "ink_geometry.h"

#include <algorithm>

namespace ink {

namespace {
// The first point replaces the box, so its initial zeros never stretch it; without points they
// stay.
void extend(Box& box, bool& empty, const Stroke& stroke) {
  for (const Point& p : stroke) {
    if (empty) {
      box = {p.x, p.y, p.x, p.y};
      empty = false;
    } else {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
  }
}
}  // namespace

Box boundsOf(const Strokes& strokes) {
  Box box;
  bool empty = true;
  for (const Stroke& stroke : strokes) extend(box, empty, stroke);
  return box;
}

double squaredToSegment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // For p (6, 1) and a segment from (0, 0) to (4, 0), 24 / 16 is clamped to 1: b is nearest,
  // giving 5. A segment of no length counts as point a.
  const double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

Box boundsOf(const Stroke& stroke) {
  Box box;
  bool empty = true;
  extend(box, empty, stroke);
  return box;
}

}  // namespace ink
