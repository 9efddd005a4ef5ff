// The machine's outline for different drum counts.
#include <gtest/gtest.h>

#include "slotgeometry.h"

namespace {

using namespace slotgeometry;

// Checks where the parts of one machine land on the screen. The origin is the case's top left
// corner, and right and bottom name the last point inside, so a width of 350 from 960 ends at
// 1309.
TEST(SlotGeometry, ThreeDrumsInTheMiddleOfAFullHdDesktop) {
  const QPoint origin(960, 540);
  const QRect caseBox = casePolygon(origin, 3).boundingRect();
  EXPECT_EQ(caseBox.left(), 960);
  EXPECT_EQ(caseBox.right(), 1309);
  EXPECT_EQ(caseBox.top(), 540);
  EXPECT_EQ(caseBox.bottom(), 689);
  EXPECT_EQ(machineWidth(3), 350);
  EXPECT_EQ(closePoint(origin, 3), QPoint(1209, 652));
  // Unlike closePoint(), leverPivot() takes no origin and answers relative to the machine, so the
  // origin is added here: 960 + 325 = 1285 and 540 + 93 = 633.
  EXPECT_EQ(origin + leverPivot(3), QPoint(1285, 633));
}

TEST(SlotGeometry, ButtonsSitAtTheCaseBottomForEveryDrumCount) {
  struct Case {
    int digits;
    int increaseLeft, increaseRight, decreaseLeft, decreaseRight;
  };
  // The add button stays at the left while the remove button moves 100 pixels with each drum after
  // the second: 97 for two, 197 for three, 597 for seven. One drum leaves too little room for
  // that, hence its own row.
  const Case cases[] = {
      {1, 20, 47, 47, 74},   // both share the corner x = 47
      {2, 21, 48, 97, 124},
      {3, 21, 48, 197, 224},
      {7, 21, 48, 597, 624},
  };
  for (const Case& c : cases) {
    const QRect increase = increaseButton(QPoint(0, 0), c.digits).boundingRect();
    const QRect decrease = decreaseButton(QPoint(0, 0), c.digits).boundingRect();
    EXPECT_EQ(increase.left(), c.increaseLeft) << c.digits;
    EXPECT_EQ(increase.right(), c.increaseRight) << c.digits;
    EXPECT_EQ(decrease.left(), c.decreaseLeft) << c.digits;
    EXPECT_EQ(decrease.right(), c.decreaseRight) << c.digits;
    for (const QRect& r : {increase, decrease}) {
      EXPECT_EQ(r.top(), 122) << c.digits;
      EXPECT_EQ(r.bottom(), 149) << c.digits;
    }
  }
}

TEST(SlotGeometry, ArrowsPointAwayFromEachOther) {
  // The triangle's tip lies 18 pixels from its base: left of the add button's, right of the remove button's.
  const QPolygon increase = increaseButton(QPoint(0, 0), 3);
  const QPolygon decrease = decreaseButton(QPoint(0, 0), 3);
  // Points 4 and 5 are taken by index, so the order of the polygon's points matters here, not just
  // its shape.
  EXPECT_EQ(increase[5], QPoint(27, 139));
  EXPECT_EQ(increase[4].x() - increase[5].x(), 18);
  EXPECT_EQ(decrease[5], QPoint(218, 139));
  EXPECT_EQ(decrease[5].x() - decrease[4].x(), 18);
}

TEST(SlotGeometry, DrumsRunFromTheRightAndOutsideIndicesAnswerTheOrigin) {
  const QPoint origin(100, 200);
  struct Case {
    int drum;
    QPoint expected;
  };
  // With three drums the offset is 25 + 100 * (2 - drum), so drum 0 gives 225.
  const Case cases[] = {
      {0, QPoint(100 + 225, 225)},  // rightmost
      {1, QPoint(100 + 125, 225)},
      {2, QPoint(100 + 25, 225)},   // leftmost
      {3, origin},
      {-1, origin},
  };
  for (const Case& c : cases) EXPECT_EQ(drumBase(origin, 3, c.drum), c.expected) << c.drum;
}

TEST(SlotGeometry, PanelsFollowTheMachineWidth) {
  // Polygons compare point by point, so the same outline begun at another corner would fail.
  EXPECT_EQ(facePolygon(QPoint(0, 0), 7), QPolygon({{31, 6}, {6, 94}, {693, 94}, {718, 6}}));
  EXPECT_EQ(sidePolygon(QPoint(0, 0), 1), QPolygon({{99, 94}, {118, 143}, {143, 143}, {143, 6}, {124, 6}}));
  EXPECT_EQ(leverArm().boundingRect(), QRect(QPoint(-10, -60), QPoint(10, -20)));
  EXPECT_EQ(leverHub().boundingRect(), QRect(QPoint(-20, -20), QPoint(20, 20)));
}

}  // namespace
