#include "writing_slant.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ink {

namespace {
constexpr double kNearVertical = 0.85;  // |dx/dy| up to this (about 40 degrees) counts as near-vertical
constexpr double kPieceOfHeight = 0.04; // pieces shorter than this part of the height are joined first
}  // namespace

SlantEstimate estimateSlant(const Strokes& strokes) {
  const Box box = boundsOf(strokes);
  const double height = box.height();
  if (height <= 0) return {};
  std::vector<std::pair<double, double>> pieces;  // (dx/dy, |dy|)
  double total = 0;
  for (const Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    Point from = stroke.front();
    for (const Point& to : stroke) {
      const double dx = to.x - from.x, dy = to.y - from.y;
      if (std::hypot(dx, dy) < kPieceOfHeight * height) continue;
      if (std::fabs(dx) <= kNearVertical * std::fabs(dy)) {
        // Downward pieces leaning right go to the lower left: dx/dy is minus the slant.
        pieces.emplace_back(-dx / dy, std::fabs(dy));
        total += std::fabs(dy);
      }
      from = to;
    }
  }
  if (pieces.empty()) return {};
  std::sort(pieces.begin(), pieces.end());
  double walked = 0;
  for (const auto& [slant, weight] : pieces) {
    walked += weight;
    if (walked >= total / 2) return {slant, total / height};
  }
  return {pieces.back().first, total / height};
}

Strokes removeSlant(const Strokes& strokes, double slant) {
  Strokes result = strokes;
  for (Stroke& stroke : result) {
    for (Point& p : stroke) p.x += slant * p.y;  // higher points (smaller y) lean right: move them back left
  }
  return result;
}

}  // namespace ink
