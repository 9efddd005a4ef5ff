#include "letter_cuts.h"

#include <cmath>

namespace ink {

std::vector<size_t> lowPointsOf(const Stroke& stroke, double depth) {
  // A zigzag with hysteresis: a turn counts once the pen has moved away from it by depth.
  std::vector<size_t> lows;
  if (stroke.size() < 3 || depth <= 0) return lows;
  int direction = 0;  // +1 coming down (y grows), -1 going up, 0 not yet known
  size_t top = 0, extreme = 0;
  for (size_t k = 1; k < stroke.size(); ++k) {
    const double y = stroke[k].y;
    if (direction == 0) {
      if (y < stroke[top].y) top = k;
      if (y - stroke[top].y >= depth) {
        direction = 1;
        extreme = k;
      }
    } else if (direction > 0) {
      if (y > stroke[extreme].y) {
        extreme = k;
      } else if (stroke[extreme].y - y >= depth) {
        lows.push_back(extreme);
        direction = -1;
        extreme = k;
      }
    } else if (y < stroke[extreme].y) {
      extreme = k;
    } else if (y - stroke[extreme].y >= depth) {
      direction = 1;
      extreme = k;
    }
  }
  return lows;
}

namespace {

// The sharpest turn within reach of the piece's start that is sharper than sharpTurn (the cosine of the
// angle between the ways in and out), where the way in rises steeply if it must.
size_t sharpestTurn(const Stroke& piece, double reach, double sharpTurn, bool rising) {
  constexpr double kSteepRise = 0.5;  // a ligature rises by more than 25 degrees; the bar of an e does not
  if (piece.size() < 3 || reach <= 0) return 0;
  std::vector<double> along(piece.size(), 0);
  for (size_t k = 1; k < piece.size(); ++k) along[k] = along[k - 1] + std::hypot(piece[k].x - piece[k - 1].x, piece[k].y - piece[k - 1].y);
  // The way in and out of each point, over a stretch long enough to ride over a shaky hand.
  const double stretch = reach / 6;
  size_t back = 0, ahead = 0, sharpest = 0;
  double sharpestCosine = sharpTurn;
  for (size_t k = 1; k + 1 < piece.size() && along[k] <= reach; ++k) {
    while (along[k] - along[back + 1] >= stretch) ++back;
    while (ahead + 1 < piece.size() && along[ahead] - along[k] < stretch) ++ahead;
    if (along[k] < stretch || along[ahead] - along[k] < stretch) continue;
    const Point& p = piece[k];
    const double inX = p.x - piece[back].x, inY = p.y - piece[back].y;
    const double outX = piece[ahead].x - p.x, outY = piece[ahead].y - p.y;
    const double norms = std::hypot(inX, inY) * std::hypot(outX, outY);
    if (norms <= 0 || (rising && -inY < kSteepRise * std::fabs(inX))) continue;
    const double cosine = (inX * outX + inY * outY) / norms;
    if (cosine < sharpestCosine) {
      sharpestCosine = cosine;
      sharpest = k;
    }
  }
  return sharpest;
}

}  // namespace

size_t letterStartOf(const Stroke& piece, double reach) {
  constexpr double kSharpTurn = 0.0;  // beyond 90 degrees
  return sharpestTurn(piece, reach, kSharpTurn, true);
}

size_t letterEndOf(const Stroke& piece, double reach) {
  constexpr double kSharpTurn = 0.3;  // beyond about 70 degrees
  const size_t fromEnd = sharpestTurn(Stroke(piece.rbegin(), piece.rend()), reach, kSharpTurn, false);
  return fromEnd > 0 ? piece.size() - 1 - fromEnd : 0;
}

}  // namespace ink
