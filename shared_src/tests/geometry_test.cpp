#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "wox/geometry.h"

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }

namespace {

TEST(Geometry, LengthsDistancesAndDifferences) {
  EXPECT_DOUBLE_EQ(wox::vectorLength({3, -4}), 5.0);
  EXPECT_DOUBLE_EQ(wox::pointDistance({1, 1}, {4, 5}), 5.0);
  const LONG big = std::numeric_limits<LONG>::max();
  EXPECT_DOUBLE_EQ(wox::vectorLength({big, big}), std::sqrt(2.0) * big);  // no 32-bit overflow
  EXPECT_EQ(wox::pointDifference({5, 2}, {1, 7}), (POINT{4, -5}));
  EXPECT_TRUE(wox::pointDifferences({}).empty());
  EXPECT_TRUE(wox::pointDifferences({{1, 1}}).empty());
  const std::vector<POINT> steps = wox::pointDifferences({{0, 0}, {2, 1}, {2, 5}, {-1, 5}});
  EXPECT_EQ(steps, (std::vector<POINT>{{2, 1}, {0, 4}, {-3, 0}}));
}

TEST(Geometry, LineCoefficientsAndPointInRect) {
  const wox::LineCoefficients line = wox::lineThrough({1, 2}, {4, 8});
  EXPECT_EQ(line.a, 6);
  EXPECT_EQ(line.b, -3);
  EXPECT_EQ(line.c, 4 * 2 - 1 * 8);
  const RECT r{0, 0, 10, 5};
  struct Case {
    POINT p;
    bool inside;
  };
  const Case cases[] = {{{0, 0}, true}, {{10, 5}, true}, {{5, 3}, true}, {{-1, 3}, false},
                        {{11, 3}, false}, {{5, -1}, false}, {{5, 6}, false}};
  for (const Case& c : cases) EXPECT_EQ(wox::pointInRect(c.p, r), c.inside) << c.p;
}

TEST(Geometry, LineIntersections) {
  struct Case {
    POINT a1, a2, b1, b2;
    bool meet;
    POINT at;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {{0, 0}, {10, 0}, {3, -5}, {3, 5}, true, {3, 0}},
      {{0, 0}, {10, 10}, {0, 1}, {10, 11}, false, {}},   // parallel
      {{0, 0}, {10, 10}, {20, 20}, {30, 30}, false, {}}, // the same line
      {{0, 0}, {3, 1}, {0, 1}, {1, 0}, true, {0, 0}},   // (0.75, 0.25) truncated
      {{0, 0}, {1, 0}, {5, 1}, {5, 9}, true, {5, 0}},   // beyond the points: lines are endless
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a1 << c.a2 << c.b1 << c.b2);
    POINT at{-99, -99};
    EXPECT_EQ(wox::intersectLines(wox::lineThrough(c.a1, c.a2), wox::lineThrough(c.b1, c.b2), &at), c.meet);
    if (c.meet) {
      EXPECT_EQ(at, c.at);
    }
  }
}

TEST(Geometry, SegmentIntersections) {
  struct Case {
    POINT a1, a2, b1, b2;
    bool meet;
    POINT at;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {{0, 0}, {1, 0}, {5, 1}, {5, 9}, false, {}},           // the lines meet, the segments do not
      {{0, 0}, {10, 0}, {10, 0}, {10, 9}, true, {10, 0}},    // touching at an end
      {{0, 0}, {10, 10}, {0, 1}, {10, 11}, false, {}},       // parallel
      {{0, 0}, {10, 10}, {5, 5}, {20, 20}, false, {}},       // overlapping on one line
      {{-7, -3}, {-1, -3}, {-4, -9}, {-4, 2}, true, {-4, -3}},  // negative coordinates
      // Slanted: the true point (-2.5, -2.5) lies inside both; truncation toward zero would give
      // (-2, -2), which the shift to the smallest coordinates turns into a floor inside the boxes.
      {{-5, 0}, {0, -5}, {-5, -5}, {0, 0}, true, {-3, -3}},
      {{std::numeric_limits<LONG>::min(), 0}, {std::numeric_limits<LONG>::max(), 0},
       {0, std::numeric_limits<LONG>::min()}, {0, std::numeric_limits<LONG>::max()}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a1 << c.a2 << c.b1 << c.b2);
    POINT at{-99, -99};
    EXPECT_EQ(wox::intersectSegments(c.a1, c.a2, c.b1, c.b2, &at), c.meet);
    if (c.meet) {
      EXPECT_EQ(at, c.at);
    }
    EXPECT_EQ(wox::intersectSegments(c.b1, c.b2, c.a1, c.a2, nullptr), c.meet);
  }
}

TEST(Geometry, SegmentClipping) {
  const RECT r{0, 0, 100, 50};
  struct Case {
    POINT p1, p2;
    bool visible;
    POINT q1, q2;
  };
  const Case cases[] = {
      {{10, 10}, {20, 20}, true, {10, 10}, {20, 20}},         // inside
      {{-50, 25}, {150, 25}, true, {0, 25}, {100, 25}},       // across, both ends cut
      {{50, -10}, {50, 60}, true, {50, 0}, {50, 50}},         // vertical
      {{-10, -10}, {40, 40}, true, {0, 0}, {40, 40}},         // through the corner
      {{-10, 5}, {-1, 45}, false, {}, {}},                    // left of it
      {{-20, 30}, {30, -20}, true, {0, 10}, {10, 0}},         // cuts off the corner
      {{-20, 10}, {10, -20}, false, {}, {}},                  // passes the corner outside
      {{0, 60}, {100, 60}, false, {}, {}},                    // below, parallel
      {{0, 50}, {100, 50}, true, {0, 50}, {100, 50}},         // on the edge
      {{-100, -100}, {200, 200}, true, {0, 0}, {50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p1 << c.p2);
    POINT p1 = c.p1, p2 = c.p2;
    EXPECT_EQ(wox::clipSegment(r, p1, p2), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(p1, c.q1);
    EXPECT_EQ(p2, c.q2);
  }
}

TEST(Geometry, DistancesToLinesAndSegments) {
  // The line y = x.
  const wox::LineCoefficients diagonal = wox::lineThrough({0, 0}, {10, 10});
  POINT foot{};
  EXPECT_DOUBLE_EQ(wox::distanceToLine(diagonal, {0, 4}, &foot), 4 / std::sqrt(2.0));
  EXPECT_EQ(foot, (POINT{2, 2}));
  EXPECT_DOUBLE_EQ(wox::distanceToLine(diagonal, {3, 3}, &foot), 0.0);
  EXPECT_EQ(foot, (POINT{3, 3}));
  EXPECT_DOUBLE_EQ(wox::distanceToLine({0, 0, 7}, {1, 1}), 7.0);  // no line: |c| over 1

  struct Case {
    POINT p, s1, s2;
    double distance;
  };
  const Case cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, 3.0},    // beside the segment: to the line
      {{-3, 4}, {0, 0}, {10, 0}, 5.0},   // before the start: to the start
      {{13, -4}, {0, 0}, {10, 0}, 5.0},  // past the end: to the end
      {{0, 0}, {0, 0}, {10, 0}, 0.0},
      {{3, 4}, {0, 0}, {0, 0}, 5.0},     // a segment of one point
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(wox::distanceToSegment(c.p, c.s1, c.s2), c.distance) << c.p << c.s1 << c.s2;
}

}  // namespace
