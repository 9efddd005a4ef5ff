// Where a line's words part, on hand-made lines whose blanks are known: a capital is 100 units high,
// y grows downwards from the capitals' tops to the baseline at 100.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "word_gaps.h"

namespace ink {
namespace {

constexpr double kUnit = 100;

Stroke line(Point from, Point to) {
  Stroke stroke;
  for (int k = 0; k <= 20; ++k) stroke.push_back({from.x + (to.x - from.x) * k / 20, from.y + (to.y - from.y) * k / 20});
  return stroke;
}

// A line's parts written left to right, each a blank (in capital heights) after the ink before it.
class Written {
public:
  // A small round letter, half a capital wide.
  Written& o(double blank) {
    const double left = next(blank);
    Stroke ring;
    for (int k = 0; k <= 36; ++k) ring.push_back({left + 25 - 25 * std::cos(k * M_PI / 18), 75 + 25 * std::sin(k * M_PI / 18)});
    return add({ring});
  }
  // A tall stem, its top leaning by this share of its height to the right; the blank is measured to its
  // foot.
  Written& l(double blank, double lean = 0) {
    const double foot = next(blank);
    return add({line({foot, 100}, {foot + lean * kUnit, 0})});
  }
  // A T whose bar reaches over what follows: the blank is measured from the end of the bar.
  Written& T(double blank) {
    const double left = next(blank);
    return add({line({left, 0}, {left + 70, 0}), line({left + 35, 0}, {left + 35, 100})});
  }

  const std::vector<Strokes>& parts() const { return parts_; }

private:
  double next(double blank) const { return parts_.empty() ? 0 : right_ + blank * kUnit; }
  Written& add(Strokes part) {
    for (const Stroke& stroke : part) {
      for (const Point& p : stroke) right_ = std::max(right_, p.x);
    }
    parts_.push_back(std::move(part));
    return *this;
  }

  std::vector<Strokes> parts_;
  double right_ = 0;
};

// Which parts begin a word, as a string: '|' for a word's first part, '.' for the others.
std::string startsOf(const std::vector<Strokes>& parts) {
  std::string starts;
  for (bool start : wordStarts(parts, kUnit)) starts += start ? '|' : '.';
  return starts;
}

TEST(WordGaps, ABlankPartsWordsOnlyWhereItIsClearlyWiderThanTheLinesOthers) {
  struct Case {
    const char* what;
    Written written;
    const char* starts;
  };
  const Case cases[] = {
      {"letters close together", Written().o(0).o(0.15).l(0.15).l(0.15).o(0.15), "....."},
      {"letters evenly 0.8 of a capital apart", Written().o(0).o(0.8).l(0.8).l(0.8).o(0.8), "....."},
      {"letters evenly 1.2 apart", Written().o(0).l(1.2).o(1.2).o(1.2), "...."},
      {"one blank four times the others", Written().o(0).o(0.2).o(0.8).o(0.2).o(0.2), "..|.."},
      {"letters 0.6 apart, words 1.2", Written().o(0).o(0.6).o(0.6).o(1.2).o(0.6).o(0.6), "...|.."},
      {"two narrow blanks and two wide ones", Written().l(0).o(0.2).o(0.8).o(0.2).o(0.8), "..|.|"},
      {"more wide blanks than narrow: I am 5", Written().l(0).o(0.8).o(0.2).o(0.8), ".|.|"},
      {"a bar that misses its stem among letters 0.7 apart", Written().l(0).l(0.12).o(0.7).o(0.7).o(0.7).o(0.7), "......"},
      {"the bar of a T over the small letters after it", Written().T(0).o(0.2).o(0.2).l(0.2).o(0.2), "....."},
      // Half a capital apart at the heights they share; between boxes the blanks beside the stems,
      // whose tops lean toward what follows, look narrower than the others.
      {"stems leaning a fifth of their height", Written().o(0).l(0.5, 0.2).l(0.3, 0.2).l(0.3, 0.2).o(0.4).o(0.5), "......"},
      {"a blank wider than a letter's height alone is no word gap", Written().o(0).o(1.0), ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(startsOf(c.written.parts()), c.starts) << c.what;
}

TEST(WordGaps, DegenerateLinesHaveNoWordStarts) {
  EXPECT_EQ(startsOf({}), "");
  EXPECT_EQ(startsOf({{{{10, 10}}}}), ".");
  EXPECT_EQ(startsOf({{{{10, 10}}}, {{{500, 10}}}}), "..");  // two clicks on one height
  EXPECT_EQ(wordStarts({{{{0, 0}}}, {{{300, 0}}}}, 0), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace ink
