/*
 * Ranks table glyphs by their distance to one written character. The ink is normalised once per
 * call, each glyph with the same number of strokes during the loop over the table, and
 * characterDistance then pairs their strokes. The comparison relies on resample giving both sides
 * kSamples points in writing direction, because strokeDistance pairs points by index alone.
 */
#include "glyph_matcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ink {

namespace {

constexpr int kSamples = 32;
// More strokes than this are compared in writing order only (the permutations grow too fast).
constexpr size_t kMaxPermutedStrokes = 4;

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// kSamples points evenly spaced along the stroke.
Stroke resample(const Stroke& stroke) {
  Stroke result;
  if (stroke.empty()) return result;
  double length = 0;
  for (size_t i = 1; i < stroke.size(); ++i) length += distance(stroke[i - 1], stroke[i]);
  // A dot has no length to divide up: its one position is repeated, which also keeps step from
  // being zero below.
  if (length == 0) return Stroke(kSamples, stroke.front());
  const double step = length / (kSamples - 1);
  result.push_back(stroke.front());
  double carried = 0;  // length walked since the last sample
  for (size_t i = 1; i < stroke.size() && static_cast<int>(result.size()) < kSamples; ++i) {
    Point from = stroke[i - 1];
    const Point& to = stroke[i];
    double segment = distance(from, to);
    while (segment > 0 && carried + segment >= step && static_cast<int>(result.size()) < kSamples) {
      // With step 2, carried 1.5 and segment 4, t is 0.125: the sample falls 0.5 into the segment,
      // and the remaining 3.5 is measured afresh from there.
      const double t = (step - carried) / segment;
      from = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
      result.push_back(from);
      segment = distance(from, to);
      carried = 0;
    }
    carried += segment;
  }
  while (static_cast<int>(result.size()) < kSamples) result.push_back(stroke.back());
  return result;
}

// Centred in the unit box, its larger side scaled to 1, every stroke resampled.
Strokes normalise(const Strokes& strokes) {
  const Box box = boundsOf(strokes);
  const double side = std::max(box.width(), box.height());
  // Points that all coincide have no side to divide by; with scale 1 they land on the centre,
  // (0.5, 0.5).
  const double scale = side > 0 ? 1 / side : 1;
  const double cx = (box.left + box.right) / 2;
  const double cy = (box.top + box.bottom) / 2;
  Strokes result;
  for (const Stroke& stroke : strokes) {
    Stroke scaled;
    for (const Point& p : stroke) scaled.push_back({0.5 + (p.x - cx) * scale, 0.5 + (p.y - cy) * scale});
    result.push_back(resample(scaled));
  }
  return result;
}

// The direction is chosen for the stroke as a whole, by the smaller sum, not point by point.
double strokeDistance(const Stroke& a, const Stroke& b) {
  double forward = 0;
  double backward = 0;
  for (int i = 0; i < kSamples; ++i) {
    forward += distance(a[i], b[i]);
    backward += distance(a[i], b[kSamples - 1 - i]);
  }
  return std::min(forward, backward) / kSamples;
}

// The order starts ascending so that next_permutation reaches every pairing, 24 for four strokes;
// beyond kMaxPermutedStrokes the body runs once. Needs at least one written stroke, and as many in
// the glyph.
double characterDistance(const Strokes& written, const Strokes& glyph) {
  std::vector<size_t> order(written.size());
  std::iota(order.begin(), order.end(), 0);
  double best = std::numeric_limits<double>::max();
  do {
    double sum = 0;
    for (size_t i = 0; i < order.size(); ++i) sum += strokeDistance(written[order[i]], glyph[i]);
    best = std::min(best, sum / static_cast<double>(order.size()));
  } while (written.size() <= kMaxPermutedStrokes && std::next_permutation(order.begin(), order.end()));
  return best;
}

}  // namespace

std::vector<Candidate> matchCharacter(const Strokes& character, const GlyphTable& table) {
  std::vector<Candidate> candidates;
  if (character.empty()) return candidates;
  const Strokes written = normalise(character);
  for (const Glyph& glyph : table) {
    if (glyph.strokes.size() != written.size()) continue;
    candidates.push_back({glyph.text, characterDistance(written, normalise(glyph.strokes))});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  return candidates;
}

}  // namespace ink
