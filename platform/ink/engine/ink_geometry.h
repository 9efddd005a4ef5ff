#pragma once
// Points and strokes as the recognition engine sees them.
#include <vector>

namespace ink {

struct Point {
  double x = 0;
  double y = 0;
};

using Stroke = std::vector<Point>;
using Strokes = std::vector<Stroke>;

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The bounding box of the points of all strokes given (strokes without points count for nothing).
Box boundsOf(const Strokes& strokes);
Box boundsOf(const Stroke& stroke);

// The squared distance from p to the segment from a to b.
double squaredToSegment(const Point& p, const Point& a, const Point& b);

}  // namespace ink
