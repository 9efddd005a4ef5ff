/*
 * Does plane geometry on integer points: distances, line intersection, clipping and perpendicular
 * feet. Lines are held as coefficients a, b, c with a*x + b*y + c = 0, built by lineThrough and
 * consumed by intersectLines and distanceToLine. Intermediate products are taken in 128 bits and
 * narrowed at the end; lengths are computed in double. Intersections truncate to whole
 * coordinates, whereas clipping and feet round to the nearest.
 */
#include "wox/geometry.h"

#include <algorithm>
#include <cmath>

namespace wox {
namespace {

using Wide = __int128;  // products of 64-bit coefficients and coordinates never overflow it

struct WidePoint {
  Wide x;
  Wide y;
};

struct WideLine {
  Wide a;
  Wide b;
  Wide c;
};

WideLine wideLineThrough(const WidePoint& p1, const WidePoint& p2) {
  // Both points satisfy a*x + b*y + c = 0. For (1,0) and (3,2) this gives 2, -2, -2, and 2*3 - 2*2
  // - 2 is 0. Two equal points give all zeros, which describes no line.
  return {p2.y - p1.y, p1.x - p2.x, p2.x * p1.y - p1.x * p2.y};
}

bool wideIntersection(const WideLine& l1, const WideLine& l2, WidePoint& meeting) {
  // The determinant is 0 for parallel or identical lines and for a line without direction, so the
  // divisions below are never by zero.
  const Wide d = l1.a * l2.b - l1.b * l2.a;
  if (d == 0) return false;
  meeting = {(l1.b * l2.c - l1.c * l2.b) / d, (l1.c * l2.a - l1.a * l2.c) / d};
  return true;
}

bool between(Wide value, Wide end1, Wide end2) { return std::min(end1, end2) <= value && value <= std::max(end1, end2); }

// num / den rounded to the nearest integer, halves away from zero.
Wide roundedQuotient(Wide num, Wide den) {
  // The sign moves to the numerator so that adding half the divisor rounds outward on both sides:
  // 5/2 gives (5+1)/2 = 3, and -5/2 gives -3.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

LONG narrow(Wide value) { return static_cast<LONG>(static_cast<std::int64_t>(value)); }

enum Outside : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

unsigned outsideCode(const POINT& p, const RECT& r) {
  // Points on the border get code 0, so the rectangle includes all four edges. A corner region
  // sets two bits, such as 5 for left and top.
  unsigned code = 0;
  if (p.x < r.left) code |= kLeft;
  else if (p.x > r.right) code |= kRight;
  if (p.y < r.top) code |= kTop;
  else if (p.y > r.bottom) code |= kBottom;
  return code;
}

// Moves `moving` along the segment onto the edge named by the lowest bit of code.
void moveOntoEdge(POINT& moving, const POINT& other, unsigned code, const RECT& r) {
  // The other end must not lie beyond the same edge; then dx, or dy for top and bottom, cannot be
  // 0. Moving (-4,0) towards (4,8) onto left = 0 gives y = 0 + 8*4/8 = 4, thus (0,4).
  const Wide dx = Wide{other.x} - moving.x;
  const Wide dy = Wide{other.y} - moving.y;
  if (code & (kLeft | kRight)) {
    const LONG x = (code & kLeft) ? r.left : r.right;
    // y is worked out first because the formula still needs the old x.
    moving.y = narrow(moving.y + roundedQuotient(dy * (Wide{x} - moving.x), dx));
    moving.x = x;
  } else {
    const LONG y = (code & kTop) ? r.top : r.bottom;
    moving.x = narrow(moving.x + roundedQuotient(dx * (Wide{y} - moving.y), dy));
    moving.y = y;
  }
}

}  // namespace

double vectorLength(const POINT& vector) {
  const double x = vector.x;
  const double y = vector.y;
  return std::sqrt(x * x + y * y);
}

double pointDistance(const POINT& p, const POINT& q) {
  const double dx = static_cast<double>(p.x) - q.x;
  const double dy = static_cast<double>(p.y) - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

POINT pointDifference(const POINT& p, const POINT& q) {
  return {narrow(Wide{p.x} - q.x), narrow(Wide{p.y} - q.y)};
}

LineCoefficients lineThrough(const POINT& p1, const POINT& p2) {
  const WideLine line = wideLineThrough({p1.x, p1.y}, {p2.x, p2.y});
  return {static_cast<std::int64_t>(line.a), static_cast<std::int64_t>(line.b), static_cast<std::int64_t>(line.c)};
}

// All four edges belong to the rectangle, unlike PtInRect, which leaves out the right and bottom
// ones.
bool pointInRect(const POINT& point, const RECT& rect) {
  return rect.left <= point.x && point.x <= rect.right && rect.top <= point.y && point.y <= rect.bottom;
}

// The meeting point is truncated toward zero and is left untouched when the lines do not meet in
// one point. Pass null to test only.
bool intersectLines(const LineCoefficients& l1, const LineCoefficients& l2, POINT* meeting) {
  WidePoint point{};
  if (!wideIntersection({l1.a, l1.b, l1.c}, {l2.a, l2.b, l2.c}, point)) return false;
  if (meeting) *meeting = {narrow(point.x), narrow(point.y)};
  return true;
}

bool intersectSegments(const POINT& p1, const POINT& p2, const POINT& q1, const POINT& q2, POINT* meeting) {
  // Shifted so that every coordinate is >= 0: the truncated meeting point then stays inside both
  // segments' boxes whenever the true one does.
  const Wide ox = std::min({p1.x, p2.x, q1.x, q2.x});
  const Wide oy = std::min({p1.y, p2.y, q1.y, q2.y});
  const WidePoint a1{p1.x - ox, p1.y - oy}, a2{p2.x - ox, p2.y - oy};
  const WidePoint b1{q1.x - ox, q1.y - oy}, b2{q2.x - ox, q2.y - oy};
  WidePoint point{};
  // Parallel segments are rejected here, even when they overlap, and so is a segment of a single
  // point.
  if (!wideIntersection(wideLineThrough(a1, a2), wideLineThrough(b1, b2), point)) return false;
  // The lines meet, but the point must also lie in the box of both segments. The bounds are
  // inclusive, so touching at an end counts.
  if (!between(point.x, a1.x, a2.x) || !between(point.y, a1.y, a2.y) || !between(point.x, b1.x, b2.x) ||
      !between(point.y, b1.y, b2.y))
    return false;
  if (meeting) *meeting = {narrow(point.x + ox), narrow(point.y + oy)};
  return true;
}

// Cuts the segment down to its part inside rect, moving one outside end onto one edge per round.
// The points are changed in place and may already have moved when the result is false.
bool clipSegment(const RECT& rect, POINT& p1, POINT& p2) {
  unsigned code1 = outsideCode(p1, rect);
  unsigned code2 = outsideCode(p2, rect);
  while (code1 | code2) {
    // Both ends lie beyond the same edge, so no part can be inside. Passing this test also gives
    // moveOntoEdge its nonzero divisor.
    if (code1 & code2) return false;
    if (code1) {
      // The expression isolates the lowest set bit, so one edge is handled at a time: code 5 (left
      // and top) gives 1, left.
      moveOntoEdge(p1, p2, code1 & (~code1 + 1), rect);
      code1 = outsideCode(p1, rect);
    } else {
      moveOntoEdge(p2, p1, code2 & (~code2 + 1), rect);
      code2 = outsideCode(p2, rect);
    }
  }
  return true;
}

double distanceToLine(const LineCoefficients& line, const POINT& point, POINT* foot) {
  // The line's value at the point, which is the signed distance times the length of (a, b). For
  // the line through (0,0) and (4,0), which is 0, -4, 0, the point (1,3) gives -12 with norm 16:
  // distance 12/4 = 3 and foot (1,0).
  const Wide value = Wide{line.c} + Wide{line.a} * point.x + Wide{line.b} * point.y;
  const Wide norm = Wide{line.a} * line.a + Wide{line.b} * line.b;
  if (foot) {
    *foot = point;
    if (norm != 0) {
      foot->x = narrow(point.x - roundedQuotient(value * line.a, norm));
      foot->y = narrow(point.y - roundedQuotient(value * line.b, norm));
    }
  }
  const double magnitude = static_cast<double>(value < 0 ? -value : value);
  // The lower bound of 1 avoids dividing by zero when a and b are both 0.
  return magnitude / std::sqrt(static_cast<double>(std::max<Wide>(norm, 1)));
}

double distanceToSegment(const POINT& point, const POINT& s1, const POINT& s2) {
  // A segment of one point has no line; its distance is the point's.
  if (s1.x == s2.x && s1.y == s2.y) return pointDistance(point, s1);
  const Wide sx = Wide{s2.x} - s1.x, sy = Wide{s2.y} - s1.y;
  // A negative dot product means the foot falls before s1, so that end is nearest. With s1 (0,0),
  // s2 (4,0) and point (-3,4) it is -12, and the distance is 5. The next test mirrors this for s2.
  if ((Wide{point.x} - s1.x) * sx + (Wide{point.y} - s1.y) * sy < 0) return pointDistance(point, s1);
  if ((Wide{point.x} - s2.x) * -sx + (Wide{point.y} - s2.y) * -sy < 0) return pointDistance(point, s2);
  return distanceToLine(lineThrough(s1, s2), point);
}

// Gives one step fewer than there are points, and none for an empty or single-point list.
std::vector<POINT> pointDifferences(const std::vector<POINT>& points) {
  std::vector<POINT> steps;
  for (std::size_t i = 1; i < points.size(); ++i) steps.push_back(pointDifference(points[i], points[i - 1]));
  return steps;
}

}  // namespace wox
