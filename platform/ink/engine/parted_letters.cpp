#include "parted_letters.h"

#include <algorithm>

namespace ink {

namespace {
constexpr double kWidestCharacter = 1.6;  // a single group, in its heights
constexpr double kWidestParted = 1.3;     // parts together, in heights of the whole
constexpr double kTallestPart = 0.6;      // each outer part at least this share of the whole's height,
constexpr double kArm = 0.3;              // but the first may be an arm this tall from the top (of a Y)
constexpr double kArmFromTop = 0.1;       // its top no lower than this below the whole's
}  // namespace

bool mayBeOneCharacter(const std::vector<Line>& lines, std::size_t mostParts, double widestBlank) {
  if (lines.size() != 1 || lines.front().empty() || lines.front().size() > mostParts) return false;
  const Line& line = lines.front();
  Box whole = boundsOf(line.front());
  if (line.size() == 1) return whole.width() <= kWidestCharacter * whole.height();
  std::vector<Box> parts;
  for (const Strokes& group : line) {
    parts.push_back(boundsOf(group));
    const Box& part = parts.back();
    whole = {std::min(whole.left, part.left), std::min(whole.top, part.top), std::max(whole.right, part.right),
             std::max(whole.bottom, part.bottom)};
  }
  if (whole.width() > kWidestParted * whole.height()) return false;
  const bool arm = parts.front().height() >= kArm * whole.height() && parts.front().top - whole.top <= kArmFromTop * whole.height();
  if ((parts.front().height() < kTallestPart * whole.height() && !arm) || parts.back().height() < kTallestPart * whole.height()) return false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].left - parts[i - 1].right > widestBlank * whole.height()) return false;
  }
  return true;
}

Strokes closedUp(const Line& line) {
  Strokes closed;
  double shift = 0;
  double right = 0;
  for (std::size_t g = 0; g < line.size(); ++g) {
    const Box box = boundsOf(line[g]);
    if (g > 0 && box.left > right) shift += box.left - right;
    right = g > 0 ? std::max(right, box.right) : box.right;
    for (Stroke stroke : line[g]) {
      for (Point& p : stroke) p.x -= shift;
      closed.push_back(std::move(stroke));
    }
  }
  return closed;
}

}  // namespace ink
