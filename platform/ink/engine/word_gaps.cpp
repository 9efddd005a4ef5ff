#include "word_gaps.h"

#include <algorithm>

namespace ink {

namespace {

// In capital heights: no blank narrower than this parts words, and one this wide always does (about a
// letter's width, wider than people space the letters of a word).
constexpr double kNarrowestWordGap = 0.35;
constexpr double kWidestLetterGap = 0.65;
// A word gap is this many times the line's usual blank, plus this much (in capital heights).
constexpr double kOverLetterGaps = 1.5;
constexpr double kWordGapMargin = 0.15;

// The lower median: of two blanks, the narrower.
double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

std::vector<bool> wordStarts(const std::vector<Box>& parts, double unit) {
  std::vector<bool> starts(parts.size(), false);
  if (parts.size() < 2 || !(unit > 0)) return starts;
  // The blank before each part, from the rightmost ink left of it (pieces of one stroke touch: none).
  std::vector<double> blanks(parts.size(), 0);
  double right = parts.front().right;
  for (size_t i = 1; i < parts.size(); ++i) {
    blanks[i] = std::max(0.0, parts[i].left - right);
    right = std::max(right, parts[i].right);
  }
  const std::vector<double> between(blanks.begin() + 1, blanks.end());
  const double usual = median(between);
  const double least = std::min(kWidestLetterGap * unit, std::max(kNarrowestWordGap * unit, kOverLetterGaps * usual + kWordGapMargin * unit));
  for (size_t i = 1; i < parts.size(); ++i) starts[i] = blanks[i] > least;
  return starts;
}

}  // namespace ink
