#include "stroke_directions.h"

#include <algorithm>
#include <cmath>

namespace ink {

namespace {

// A character narrower than this part of its height (a 1, an l) is measured as if this wide, so that
// its grid's columns do not shrink to the width of the shaking of one line.
constexpr double kNarrowest = 0.3;
// Each stroke is followed in steps of this part of the character's larger side: long enough that the
// tremble of a hand does not turn a line, short enough to follow a bowl.
constexpr double kStep = 0.09;

struct Frame {
  double left, top, width, height;
};

Frame frameOf(const Strokes& strokes) {
  const Box box = boundsOf(strokes);
  const double side = std::max(box.width(), box.height());
  const double width = std::max(box.width(), kNarrowest * side), height = std::max(box.height(), kNarrowest * side);
  return {(box.left + box.right - width) / 2, (box.top + box.bottom - height) / 2, width, height};
}

// The stroke's points every `step` of its length.
Stroke evenlySpaced(const Stroke& stroke, double step) {
  Stroke result{stroke.front()};
  double carried = 0;
  for (size_t i = 1; i < stroke.size(); ++i) {
    Point from = stroke[i - 1];
    const Point to = stroke[i];
    double length = std::hypot(to.x - from.x, to.y - from.y);
    while (carried + length >= step && length > 0) {
      const double t = (step - carried) / length;
      from = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      result.push_back(from);
      length = std::hypot(to.x - from.x, to.y - from.y);
      carried = 0;
    }
    carried += length;
  }
  if (carried > step / 2) result.push_back(stroke.back());
  return result;
}

// Shares of a position among the two nearest zone middles along one axis (0 to 1 across the frame).
void zoneWeights(double at, int zone[2], double weight[2]) {
  const double scaled = std::clamp(at, 0.0, 1.0) * kDirectionZones - 0.5;
  const int low = static_cast<int>(std::floor(scaled));
  const double t = scaled - low;
  zone[0] = std::clamp(low, 0, kDirectionZones - 1);
  zone[1] = std::clamp(low + 1, 0, kDirectionZones - 1);
  weight[0] = 1 - t;
  weight[1] = t;
}

}  // namespace

StrokeDirections strokeDirectionsOf(const Strokes& strokes) {
  StrokeDirections result;
  const Frame frame = frameOf(strokes);
  if (frame.width <= 0 || frame.height <= 0) return result;
  const double side = std::max(frame.width, frame.height);
  const double step = kStep * side;
  double total = 0;
  for (const Stroke& stroke : strokes) {
    if (stroke.size() < 2) continue;
    const Stroke points = evenlySpaced(stroke, step);
    for (size_t i = 1; i < points.size(); ++i) {
      const double dx = (points[i].x - points[i - 1].x) / frame.width, dy = (points[i].y - points[i - 1].y) / frame.height;
      const double length = std::hypot(dx, dy);
      if (length <= 0) continue;
      result.length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y) / side;
      // The direction either way along, shared between the two nearest of the four.
      double angle = std::atan2(dy, dx);
      if (angle < 0) angle += M_PI;
      const double scaled = angle / (M_PI / kDirections);
      const int below = static_cast<int>(std::floor(scaled)) % kDirections;
      const double t = scaled - std::floor(scaled);
      const int direction[2] = {below, (below + 1) % kDirections};
      const double directionWeight[2] = {1 - t, t};
      int column[2], row[2];
      double columnWeight[2], rowWeight[2];
      zoneWeights(((points[i].x + points[i - 1].x) / 2 - frame.left) / frame.width, column, columnWeight);
      zoneWeights(((points[i].y + points[i - 1].y) / 2 - frame.top) / frame.height, row, rowWeight);
      for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 2; ++r) {
          for (int d = 0; d < 2; ++d) {
            const size_t at = static_cast<size_t>((row[r] * kDirectionZones + column[c]) * kDirections + direction[d]);
            result.share[at] += length * columnWeight[c] * rowWeight[r] * directionWeight[d];
          }
        }
      }
      total += length;
    }
  }
  if (total > 0) {
    for (double& share : result.share) share /= total;
  }
  return result;
}

double directionDifference(const StrokeDirections& a, const StrokeDirections& b) {
  double difference = 0;
  for (size_t i = 0; i < a.share.size(); ++i) difference += std::fabs(a.share[i] - b.share[i]);
  return difference;
}

}  // namespace ink
