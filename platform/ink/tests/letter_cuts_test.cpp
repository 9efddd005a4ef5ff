// Where strokes written over several letters are cut: the pen's low points, and the ligatures at the
// ends of the pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "letter_cuts.h"

namespace ink {
namespace {

// A polyline through the corners, a point every unit along it, each point's y shifted by wobble(k).
Stroke through(const std::vector<Point>& corners, double wobble = 0) {
  Stroke stroke{corners.front()};
  for (size_t c = 1; c < corners.size(); ++c) {
    const Point a = corners[c - 1], b = corners[c];
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y)));
    for (int k = 1; k <= steps; ++k) {
      const double y = a.y + (b.y - a.y) * k / steps + wobble * ((stroke.size() % 2) ? 1 : -1);
      stroke.push_back({a.x + (b.x - a.x) * k / steps, y});
    }
  }
  return stroke;
}

TEST(LetterCuts, LowPointsAreWhereThePenRisesAgainByTheDepth) {
  struct Case {
    const char* what;
    Stroke stroke;
    std::vector<Point> lows;  // where the low points lie
  };
  // y grows downwards: 100 is the baseline, 50 the top of small letters.
  const Case cases[] = {
      {"n joined to n: the feet of the stems",
       through({{0, 50}, {0, 100}, {0, 70}, {20, 50}, {40, 70}, {40, 100}, {50, 60}, {50, 100}, {50, 70}, {70, 50}, {90, 70}, {90, 100}}),
       {{0, 100}, {40, 100}, {50, 100}}},
      {"a trembling hand dips by less than the depth", through({{0, 80}, {200, 80}}, 3), {}},
      {"a stroke that only comes down", through({{0, 50}, {10, 100}}), {}},
      {"a rise too small at the end", through({{0, 50}, {10, 100}, {20, 95}}), {}},
  };
  for (const Case& c : cases) {
    const std::vector<size_t> lows = lowPointsOf(c.stroke, 10);
    ASSERT_EQ(lows.size(), c.lows.size()) << c.what;
    for (size_t i = 0; i < lows.size(); ++i) {
      EXPECT_NEAR(c.stroke[lows[i]].x, c.lows[i].x, 1) << c.what;
      EXPECT_NEAR(c.stroke[lows[i]].y, c.lows[i].y, 1) << c.what;
    }
  }
}

TEST(LetterCuts, LigaturesEndWhereThePenTurnsIntoTheLetter) {
  // Rising from the last letter's foot to the top of an n's stem, then down it and over the arch.
  const Stroke intoN = through({{0, 100}, {20, 50}, {20, 100}, {20, 70}, {40, 50}, {60, 70}, {60, 100}});
  const size_t start = letterStartOf(intoN, 100);
  EXPECT_NEAR(intoN[start].x, 20, 2);
  EXPECT_NEAR(intoN[start].y, 50, 2);
  // Running on into a bar (of an e, a t), or turning back from a flat stroke, is no ligature's end.
  EXPECT_EQ(letterStartOf(through({{0, 100}, {10, 80}, {60, 78}}), 100), 0u);
  EXPECT_EQ(letterStartOf(through({{0, 100}, {40, 95}, {20, 100}}), 100), 0u);
  // The foot of an h turning along the baseline into the ligature: the letter ends at the turn.
  const Stroke outOfH = through({{0, 0}, {0, 100}, {0, 70}, {20, 50}, {40, 70}, {40, 100}, {55, 102}});
  const size_t end = letterEndOf(outOfH, 40);
  EXPECT_NEAR(outOfH[end].x, 40, 2);
  EXPECT_NEAR(outOfH[end].y, 100, 2);
  EXPECT_EQ(letterEndOf(through({{0, 50}, {0, 100}}), 40), 0u);
}

}  // namespace
}  // namespace ink
