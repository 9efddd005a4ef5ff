#pragma once
// Integer plane geometry on 32-bit points. Lines are given by the coefficients of a x + b y + c = 0.
#include <cstdint>
#include <vector>

#include "winsys/rect.h"
#include "winsys/window.h"

namespace wox {

struct LineCoefficients {
  std::int64_t a;
  std::int64_t b;
  std::int64_t c;
};

double vectorLength(const POINT& vector);
double pointDistance(const POINT& p, const POINT& q);
// p - q.
POINT pointDifference(const POINT& p, const POINT& q);
// a = y2 - y1, b = x1 - x2, c = x2 y1 - x1 y2.
LineCoefficients lineThrough(const POINT& p1, const POINT& p2);
// Edges included.
bool pointInRect(const POINT& point, const RECT& rect);
// False for parallel (or identical) lines; the meeting point is truncated to integers.
bool intersectLines(const LineCoefficients& l1, const LineCoefficients& l2, POINT* meeting);
// False when the segments do not meet (parallel ones never do); meeting may be null.
bool intersectSegments(const POINT& p1, const POINT& p2, const POINT& q1, const POINT& q2, POINT* meeting);
// Cuts the segment p1-p2 to the rectangle (edges included); false when no part of it is inside.
bool clipSegment(const RECT& rect, POINT& p1, POINT& p2);
// |a x + b y + c| / sqrt(max(a² + b², 1)); foot, when asked, gets the nearest point of the line.
double distanceToLine(const LineCoefficients& line, const POINT& point, POINT* foot = nullptr);
// To the nearer end point when the point lies beyond either end, else to the line through the segment.
double distanceToSegment(const POINT& point, const POINT& s1, const POINT& s2);
// The n - 1 steps between consecutive points; none for fewer than two points.
std::vector<POINT> pointDifferences(const std::vector<POINT>& points);

}  // namespace wox
