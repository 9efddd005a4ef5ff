#include "writing_slant.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ink {

namespace {

constexpr double kPieceOfHeight = 0.2;  // pieces shorter than this part of the height are joined first
constexpr double kFirstWindow = 0.85;   // |dx/dy| up to this (about 40 degrees) counts as near-vertical
constexpr double kSecondWindow = 0.45;  // then within this of the first estimate

// The weighted median of dx/dy (negated) over the pieces of the strokes within window of around.
SlantEstimate medianSlant(const Strokes& strokes, double height, double around, double window) {
  std::vector<std::pair<double, double>> pieces;  // (slant, |dy|)
  double total = 0;
  for (const Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    Point from = stroke.front();
    for (const Point& to : stroke) {
      const double dx = to.x - from.x, dy = to.y - from.y;
      if (std::hypot(dx, dy) < kPieceOfHeight * height) continue;
      from = to;
      if (dy == 0) continue;
      // Downward pieces leaning right go to the lower left: dx/dy is minus the slant.
      const double slant = -dx / dy;
      if (std::fabs(slant - around) > window) continue;
      pieces.emplace_back(slant, std::fabs(dy));
      total += std::fabs(dy);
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

}  // namespace

SlantEstimate estimateSlant(const Strokes& strokes) {
  // Measured against the height of a line, not of a page of them: on a page every piece of a letter
  // would be too short to count.
  constexpr double kLineOfStrokes = 1.5;  // a line is at most this much higher than its highest stroke
  double tallest = 0;
  for (const Stroke& stroke : strokes) tallest = std::max(tallest, boundsOf(stroke).height());
  const double height = std::min(boundsOf(strokes).height(), kLineOfStrokes * tallest);
  if (height <= 0) return {};
  const SlantEstimate first = medianSlant(strokes, height, 0, kFirstWindow);
  if (first.evidence == 0) return first;
  return medianSlant(strokes, height, first.slant, kSecondWindow);
}

Strokes removeSlant(const Strokes& strokes, double slant) {
  Strokes result = strokes;
  for (Stroke& stroke : result) {
    for (Point& p : stroke) p.x += slant * p.y;  // higher points (smaller y) lean right: move them back left
  }
  return result;
}

}  // namespace ink
