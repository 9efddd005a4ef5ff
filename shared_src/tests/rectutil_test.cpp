/*
 * Checks the rectangle arithmetic of wox::fitRect and wox::centerRect against tables of
 * hand-computed results. RECT gets an equality and a print operator so that the test macros can
 * compare rectangles and show them on failure. Each table row is run through one call, under a
 * trace naming its inputs, so a failing row can be told from the others.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "wox/rectutil.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

TEST(FitRect, ScalesOnlyWhatDoesNotFitAndCentresFromZero) {
  struct Case {
    RECT bounds;
    RECT image;
    bool alwaysFit;
    bool centre;
    RECT expected;
  };
  // Second and third rows: a 640x480 image fits into 1000x600 unscaled, so it is centred at
  // (1000-640)/2 = 180 and (600-480)/2 = 60. With alwaysFit it grows to the full height,
  // 640*600/480 = 800 wide, and starts at 100.
  const Case cases[] = {
      {{0, 0, 800, 600}, {0, 0, 1024, 768}, false, true, {0, 0, 800, 600}},
      {{0, 0, 1000, 600}, {0, 0, 640, 480}, false, true, {180, 60, 820, 540}},
      {{0, 0, 1000, 600}, {0, 0, 640, 480}, true, true, {100, 0, 900, 600}},
      {{0, 0, 800, 600}, {0, 0, 400, 1200}, false, true, {300, 0, 500, 600}},  // too high: limited by height
      {{0, 0, 800, 600}, {0, 0, 1600, 100}, false, false, {0, 0, 800, 50}},    // too wide, not centred
      {{0, 0, 300, 300}, {0, 0, 1000, 999}, false, false, {0, 0, 300, 299}},   // divisions truncate
      // Bounds away from the origin: centring measures from 0, the corner placement from the bounds.
      {{10, 20, 810, 620}, {0, 0, 400, 300}, false, true, {200, 150, 600, 450}},
      {{10, 20, 810, 620}, {0, 0, 400, 300}, false, false, {10, 20, 410, 320}},
      {{0, 0, 800, 600}, {0, 0, 0, 0}, true, true, {400, 300, 400, 300}},  // empty image: no division by zero
      {{0, 0, 40000, 30000}, {0, 0, 80000, 60000}, false, false, {0, 0, 40000, 30000}},  // past 32-bit products
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bounds << " " << c.image << " " << c.alwaysFit << c.centre);
    // No expected rectangle holds -1, so a field that the call leaves unwritten shows up as a
    // difference.
    RECT out{-1, -1, -1, -1};
    EXPECT_EQ(&wox::fitRect(out, c.bounds, c.image, c.alwaysFit, c.centre), &out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(CenterRect, CentresTheSizeInTheBoundsWithOrWithoutScaling) {
  struct Case {
    int size[2];
    RECT bounds;
    bool scale;
    RECT expected;
  };
  // First row: without scaling, a size larger than the bounds overhangs equally on both sides,
  // (1000-1280)/2 = -140 and (600-960)/2 = -180. In the fourth row (100-101)/2 truncates to 0, so
  // the left edge stays at 10.
  const Case cases[] = {
      {{1280, 960}, {0, 0, 1000, 600}, false, {-140, -180, 1140, 780}},
      {{1280, 960}, {0, 0, 1000, 600}, true, {100, 0, 900, 600}},
      {{100, 50}, {10, 10, 210, 110}, true, {10, 10, 210, 110}},
      {{101, 51}, {10, 10, 110, 60}, false, {10, 10, 111, 61}},  // integer halves of -1
      {{3, 3}, {0, 0, 10, 7}, true, {1, 0, 8, 7}},                 // scaled sizes truncate
      {{0, 10}, {0, 0, 100, 100}, true, {50, 45, 50, 55}},         // empty size: not scaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size[0] << "x" << c.size[1] << " " << c.bounds << " " << c.scale);
    RECT out{};
    EXPECT_EQ(wox::centerRect(c.size, c.bounds, c.scale, out), 0);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
