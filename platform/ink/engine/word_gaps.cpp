#include "word_gaps.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace ink {

namespace {

// In capital heights: no blank narrower than this parts words.
constexpr double kNarrowestWordGap = 0.35;
// A word gap is this many times the line's usual blank, plus this much (in capital heights).
constexpr double kOverLetterGaps = 1.5;
constexpr double kWordGapMargin = 0.15;
// Where most of a line's blanks are word gaps ("I am 5", "A to Z"), its median blank is a word gap: the
// line's letters then stand as its narrowest blanks tell, when these are at least this share of its
// blanks (one blank inside a character, as a bar that misses its stem, leaves a word written wide
// apart one word). Blanks narrower than this (in capital heights) lie within characters.
constexpr double kLeastLetterShare = 1.0 / 3;
constexpr double kWithinCharacter = 0.08;

// The ink is measured in bands of this height (in capital heights). Ink within this height of the other
// side's counts as level with it, and beyond that each unit of height between them as this much blank:
// the bar of a T stands close over the small letter after it, the stem far from it.
constexpr double kBand = 0.05;
constexpr size_t kMostBands = 400;
constexpr double kSameHeight = 0.2;
constexpr double kRiseCost = 0.2;

constexpr double kNone = std::numeric_limits<double>::infinity();

// The leftmost and rightmost ink of strokes in each band of heights.
struct Profile {
  std::vector<double> left, right;
};

class Bands {
public:
  Bands(const std::vector<Strokes>& parts, double unit) {
    double bottom = -kNone;
    for (const Strokes& part : parts) {
      for (const Stroke& stroke : part) {
        for (const Point& p : stroke) {
          top_ = std::min(top_, p.y);
          bottom = std::max(bottom, p.y);
        }
      }
    }
    if (top_ > bottom) return;
    height_ = std::max(kBand * unit, (bottom - top_) / (kMostBands - 1));
    count_ = static_cast<size_t>((bottom - top_) / height_) + 1;
  }

  size_t count() const { return count_; }
  double height() const { return height_; }

  Profile profileOf(const Strokes& part) const {
    Profile profile{std::vector<double>(count_, kNone), std::vector<double>(count_, -kNone)};
    const auto mark = [&](const Point& p) {
      const size_t band = std::min(count_ - 1, static_cast<size_t>(std::max(0.0, (p.y - top_) / height_)));
      profile.left[band] = std::min(profile.left[band], p.x);
      profile.right[band] = std::max(profile.right[band], p.x);
    };
    for (const Stroke& stroke : part) {
      if (!stroke.empty()) mark(stroke.front());
      for (size_t i = 1; i < stroke.size(); ++i) {
        // Every band a segment crosses gets a point of it.
        const Point a = stroke[i - 1], b = stroke[i];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(b.y - a.y) / (height_ / 2))));
        for (int k = 1; k <= steps; ++k) mark({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
      }
    }
    return profile;
  }

private:
  double top_ = kNone;
  double height_ = 1;
  size_t count_ = 0;
};

// The blank from the ink on the left (its rightmost point in each band) to the part's ink.
double blankBetween(const std::vector<double>& rightOfBefore, const Profile& part, const Bands& bands, double unit) {
  double blank = kNone;
  for (size_t i = 0; i < bands.count(); ++i) {
    if (rightOfBefore[i] == -kNone) continue;
    for (size_t j = 0; j < bands.count(); ++j) {
      if (part.left[j] == kNone) continue;
      const double apart = std::max(0.0, std::fabs(static_cast<double>(i) - static_cast<double>(j)) * bands.height() - kSameHeight * unit);
      blank = std::min(blank, part.left[j] - rightOfBefore[i] + kRiseCost * apart);
    }
  }
  return blank == kNone ? 0 : std::max(0.0, blank);
}

// The lower median: of two blanks, the narrower.
double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double wordGapOver(double usual, double unit) { return std::max(kNarrowestWordGap * unit, kOverLetterGaps * usual + kWordGapMargin * unit); }

// The blank usual between the line's letters, from the blanks between its parts.
double usualLetterBlank(const std::vector<double>& blanks, double unit) {
  const double usual = median(blanks);
  std::vector<double> apart;
  for (double blank : blanks) {
    if (blank > kWithinCharacter * unit) apart.push_back(blank);
  }
  if (apart.empty()) return usual;
  const double narrowLetters = wordGapOver(*std::min_element(apart.begin(), apart.end()), unit);
  if (usual <= narrowLetters) return usual;
  std::vector<double> letters;
  std::copy_if(apart.begin(), apart.end(), std::back_inserter(letters), [&](double blank) { return blank <= narrowLetters; });
  return static_cast<double>(letters.size()) >= kLeastLetterShare * static_cast<double>(apart.size()) ? median(letters) : usual;
}

// The blank before each part (none before the first), from all the ink left of it.
std::vector<double> blanksBefore(const std::vector<Strokes>& parts, double unit) {
  std::vector<double> blanks(parts.size(), 0);
  if (parts.size() < 2 || !(unit > 0)) return blanks;
  const Bands bands(parts, unit);
  if (bands.count() == 0) return blanks;
  std::vector<double> right = bands.profileOf(parts.front()).right;
  for (size_t i = 1; i < parts.size(); ++i) {
    const Profile profile = bands.profileOf(parts[i]);
    blanks[i] = blankBetween(right, profile, bands, unit);
    for (size_t b = 0; b < bands.count(); ++b) right[b] = std::max(right[b], profile.right[b]);
  }
  return blanks;
}

}  // namespace

std::vector<bool> wordStarts(const std::vector<Strokes>& parts, double unit) {
  std::vector<bool> starts(parts.size(), false);
  if (parts.size() < 2 || !(unit > 0)) return starts;
  const std::vector<double> blanks = blanksBefore(parts, unit);
  const double usual = usualLetterBlank({blanks.begin() + 1, blanks.end()}, unit);
  const double least = wordGapOver(usual, unit);
  for (size_t i = 1; i < parts.size(); ++i) starts[i] = blanks[i] > least;
  return starts;
}

}  // namespace ink
