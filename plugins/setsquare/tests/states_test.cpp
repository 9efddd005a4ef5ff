// Closing, sizing and turning the needles through pointer gestures on a placed set square.
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <sstream>

#include "handles.h"
#include "statesadjusting.h"
#include "testsupport.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"

namespace {

using namespace dizuvururu;

// Plays pointer gestures on one placed set square and checks the size, needle angles, rotation and
// position they leave, together with the console lines printed while a needle is dragged. Row
// holds positions in the item's handle list, so its order must match the order of that list. The
// fixture places the item, pointOn() finds a point that hits the wanted handle, and the inherited
// helpers send a press, moves and a release from there. Most gestures go straight to the scene,
// which keeps coordinates exact; the last test sends them through the view, where they are rounded
// to pixels.
enum Row { kClose, kSizeLeft, kSizeRight, kRotate, kDrawRed, kDrawBlue, kKnobRed, kKnobBlue, kRuler, kCentre };

class StatesTest : public SetSquareTest {
protected:
  // A fatal assertion here keeps the test body from running with a null item.
  void SetUp() override {
    item = place();
    ASSERT_TRUE(item);
  }
  // A point inside a handle that the host hit-tests to that handle.
  QPointF pointOn(Row row) {
    // The centre of the bounding rectangle could lie outside an irregular polygon or under another
    // handle, so the hit test confirms it. The result is in item coordinates and holds only until
    // the next layout.
    const QPointF point = item->handles()[row]->getHanldePolygon().boundingRect().center();
    EXPECT_EQ(item->handleAt(point), item->handles()[row].get()) << row;
    return point;
  }
  CDizuvururuItem* item = nullptr;
};

TEST_F(StatesTest, SizeFollowsTheHorizontalDragAtFourTimesTheTravel) {
  struct Case {
    Row handle;
    double travel;  // item units to the right
    int size;
  };
  // The new size is 3000 plus four times the travel for the right handle and minus it for the
  // left: 100 gives 3400 or 2600. The limits are 2500 and 30000, and fractions are cut off: 0.3
  // gives 3001.2 and so 3001, -0.3 gives 2998.8 and so 2998.
  const Case cases[] = {
      {kSizeRight, 100, 3400},  {kSizeLeft, 100, 2600},   {kSizeLeft, 200, 2500},  // clamped, not 2200
      {kSizeRight, 10000, 30000}, {kSizeRight, 0.3, 3001}, {kSizeRight, -0.3, 2998},  // truncated
      {kSizeLeft, -100, 3400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travel);
    item->m_size = 3000;
    // Lays the handles out for the restored size; without it pointOn() would use the places left
    // by the previous case.
    item->updateItem();
    const QPointF start = pointOn(c.handle);
    press(item, start);
    // Only x counts.
    moveToItemPoint(item, start + QPointF(c.travel, 37));
    EXPECT_EQ(item->m_size, c.size);
    release(item, item->mapToScene(start + QPointF(c.travel, 37)));
    EXPECT_EQ(item->m_size, c.size);
    EXPECT_EQ(item->boundingRect().width(), c.size);  // laid out again
  }
}

TEST_F(StatesTest, SizeIsMeasuredFromThePressNotFromTheLastMove) {
  const QPointF start = pointOn(kSizeRight);
  press(item, start);
  for (double x : {50.0, 120.0, 30.0}) moveToItemPoint(item, start + QPointF(x, 0));
  // Only the last offset counts: 3000 + 4 * 30 = 3120. Adding each offset to the size already
  // reached would give 3800.
  EXPECT_EQ(item->m_size, 3120);
  release(item, item->mapToScene(start));
}

TEST_F(StatesTest, NeedlesFollowThePointersTurnAboutThePivotWithinTheirRange) {
  struct Case {
    Row knob;
    double ccw;  // degrees the pointer turns about the pivot, counterclockwise on screen
    int angle;
  };
  // The angle is the starting angle plus the counterclockwise turn: red starts at -45 and stays
  // within -180 to 0, blue starts at 90 and goes no higher than 180. Thus red turned by -60
  // reaches -105.
  const Case cases[] = {
      {kKnobRed, 30, -15},  {kKnobRed, -60, -105}, {kKnobRed, -170, -180},  // clamped from -215
      {kKnobRed, 60, 0},                                                      // clamped from 15
      {kKnobBlue, -30, 60}, {kKnobBlue, 120, 180},                            // clamped from 210
      {kKnobRed, 0, -45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ccw);
    item->m_redNeedleAngle = -45;
    item->m_blueNeedleAngle = 90;
    item->updateItem();
    const QPointF start = pointOn(c.knob);
    // Each needle move prints a line; capturing keeps these out of the test output.
    testing::internal::CaptureStdout();
    press(item, start);
    // Turn in steps, as a real drag does, so that no single move passes the opposite direction.
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) moveTo(item, turnedAboutPivot(*item, start, c.ccw * i / steps));
    release(item, turnedAboutPivot(*item, start, c.ccw));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.knob == kKnobRed ? item->m_redNeedleAngle : item->m_blueNeedleAngle, c.angle);
    // The knob moved with the needle.
    const int other = c.knob == kKnobRed ? item->m_blueNeedleAngle : item->m_redNeedleAngle;
    // The needle that was not dragged keeps its preset angle.
    EXPECT_EQ(other, c.knob == kKnobRed ? 90 : -45);
  }
}

TEST_F(StatesTest, BackOnThePressDirectionOrOnThePivotTheNeedleReturns) {
  const QPointF start = pointOn(kKnobRed);
  testing::internal::CaptureStdout();
  press(item, start);
  moveTo(item, turnedAboutPivot(*item, start, 20));
  EXPECT_EQ(item->m_redNeedleAngle, -25);
  // Doubling an item point keeps its direction from the pivot, since the pivot is the item's
  // origin, so the turn is zero and the needle is back at -45.
  moveTo(item, item->mapToScene(start * 2));  // farther out along the press direction
  EXPECT_EQ(item->m_redNeedleAngle, -45);
  moveTo(item, turnedAboutPivot(*item, start, 20));
  // The pivot itself has no direction, and this counts as no turn rather than as some arbitrary
  // angle.
  moveTo(item, item->mapToScene(QPointF(0, 0)));  // on the pivot
  EXPECT_EQ(item->m_redNeedleAngle, -45);
  release(item, item->mapToScene(QPointF(0, 0)));
  const std::string out = testing::internal::GetCapturedStdout();
  // Back on the press direction the change is the negated zero angle, printed as such.
  EXPECT_NE(out.find("needle red angle: -25, change: -0\n"), std::string::npos) << out;
}

TEST_F(StatesTest, JumpGuardRefusesASwingToTheOtherSide) {
  const QPointF start = pointOn(kKnobRed);
  testing::internal::CaptureStdout();
  press(item, start);
  moveTo(item, turnedAboutPivot(*item, start, -50));
  moveTo(item, turnedAboutPivot(*item, start, -100));
  EXPECT_EQ(item->m_redNeedleAngle, -145);
  // The last accepted turn was -100, so 179 lies across the opposite direction. Accepted, it would
  // have taken the needle from -145 to its other end at 0.
  moveTo(item, turnedAboutPivot(*item, start, 179));  // refused: the needle stays
  EXPECT_EQ(item->m_redNeedleAngle, -145);
  // A hair beyond -120, so that the truncation does not depend on the last bit of the angle.
  moveTo(item, turnedAboutPivot(*item, start, -120.01));  // accepted
  // -45 - 120.01 = -165.01, cut to -165. At exactly -120 a rounding error could give -164.999...
  // and so -164.
  EXPECT_EQ(item->m_redNeedleAngle, -165);
  release(item, turnedAboutPivot(*item, start, -120.01));
  const std::string out = testing::internal::GetCapturedStdout();
  // Every move prints a line, the refused one included.
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Four moves give four lines; the press and the release print none.
  ASSERT_EQ(all.size(), 4u) << out;
  EXPECT_EQ(all[2].rfind("needle red angle: -145, change: 179", 0), 0u) << all[2];
  // The line after the refused move still starts from -145, which shows that the refusal left the
  // angle alone. The search at position 0 compares only the beginning, so the digits after -120 do
  // not matter.
  EXPECT_EQ(all[3].rfind("needle red angle: -145, change: -120", 0), 0u) << all[3];
}

TEST_F(StatesTest, ConsoleLinePerMoveShowsTheAngleBeforeTheMoveAndTheChange) {
  struct Case {
    Row knob;
    double ccw;
    const char* line;
  };
  const Case cases[] = {
      {kKnobRed, 12.5, "needle red angle: -45, change: 12.5\n"},
      {kKnobBlue, -7.25, "needle blue angle: 90, change: -7.25\n"},
  };
  for (const Case& c : cases) {
    item->m_redNeedleAngle = -45;
    item->m_blueNeedleAngle = 90;
    item->updateItem();
    const QPointF start = pointOn(c.knob);
    testing::internal::CaptureStdout();
    press(item, start);
    moveTo(item, turnedAboutPivot(*item, start, c.ccw));
    // Read before the release, so the text covers just the press and one move.
    const std::string out = testing::internal::GetCapturedStdout();
    release(item, turnedAboutPivot(*item, start, c.ccw));
    // The change is printed with six significant digits: a tiny rounding of the turn disappears.
    EXPECT_EQ(out, c.line);
  }
}

TEST_F(StatesTest, RotateHandleTurnsTheItemAboutThePivotAndTheResizeCursorsFollow) {
  const QPointF grip = pointOn(kRotate);
  press(item, grip);
  // Computed once before the move: the helper maps through the item's current transform, so
  // calling it again after the item has turned would give a different point.
  const QPointF turned = turnedAboutPivot(*item, grip, -30);  // clockwise on screen
  moveTo(item, turned);
  release(item, turned);
  // Qt counts rotation clockwise, so a turn of -30 counterclockwise becomes +30.
  EXPECT_NEAR(item->rotation(), 30, 1e-9);
  EXPECT_EQ(item->handles()[kSizeRight]->getCursor().shape(), Qt::SizeVerCursor);
  EXPECT_EQ(item->handles()[kSizeLeft]->getCursor().shape(), Qt::SizeHorCursor);
}

TEST_F(StatesTest, CentreHandleMovesTheItem) {
  const QPointF from = item->pos();
  press(item, QPointF(10, 10));
  moveTo(item, item->mapToScene(QPointF(10, 10)) + QPointF(70, -40));
  // The item has moved by now, so the same item point maps to the place where the pointer already
  // is.
  release(item, item->mapToScene(QPointF(10, 10)));
  EXPECT_EQ(item->pos(), from + QPointF(70, -40));
}

TEST_F(StatesTest, CloseHandleClosesOnlyWhenReleasedInsideIt) {
  const QPointF close = pointOn(kClose);
  press(item, close);
  release(item, item->mapToScene(close + QPointF(0, 200)));  // slid off the handle
  CHostTestKit::processEvents();
  EXPECT_EQ(manager()->activeAccessories().size(), 1);

  // Taken before closing, because item may not be used afterwards. The accessory list empties at
  // once, while the instance count is checked only after events have been processed.
  const unsigned live = CDizuvururuItem::numberInstances();
  press(item, close);
  release(item, item->mapToScene(close + QPointF(10, 10)));
  EXPECT_TRUE(manager()->activeAccessories().isEmpty());
  CHostTestKit::processEvents();
  EXPECT_EQ(CDizuvururuItem::numberInstances(), live - 1);
}

TEST_F(StatesTest, WithoutAnAccessoryManagerTheCloseHandleOnlyEndsTheInteraction) {
  const QPointF close = pointOn(kClose);
  kit->setSceneAccessoriesEnabled(false);
  press(item, close);
  release(item, item->mapToScene(close));
  // Switched on again before manager() is used below.
  kit->setSceneAccessoriesEnabled(true);
  CHostTestKit::processEvents();
  EXPECT_EQ(manager()->activeAccessories().size(), 1);
  EXPECT_FALSE(item->isInteracting());
}

TEST_F(StatesTest, StatesIgnoreItemsThatAreNotSetSquares) {
  struct Other : CAbstractToolItem {
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    boost::shared_ptr<CAbstractToolItem> clone() const override { return {}; }
    QString getToolName() const override { return "other"; }
  } other;
  QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
  // A real distance between press and pointer gives the states something to act on if they did not
  // check the item's type first.
  event.setScenePos(QPointF(500, 500));
  event.setButtonDownScenePos(Qt::LeftButton, QPointF(0, 0));
  testing::internal::CaptureStdout();
  CToolItemStateChangingNeedleRed needle;
  CToolItemStateChangingSizeRight size;
  CToolItemStateClosing closing;
  // Each state goes through start, perform and end with a foreign item and with null. A needle
  // state that got as far as computing a turn would print a line, so empty output shows that it
  // stopped early.
  for (CToolItemState* state : std::initializer_list<CToolItemState*>{&needle, &size, &closing}) {
    for (CAbstractToolItem* target : {static_cast<CAbstractToolItem*>(&other), static_cast<CAbstractToolItem*>(nullptr)}) {
      state->start(target, &event);
      state->perform(target, &event);
      state->end(target, &event);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Real mouse events on the board view drive the same states.
TEST_F(StatesTest, MouseOnTheViewResizesTurnsAndCloses) {
  CVelliqorView* view = CVelliqor::getView();
  ASSERT_TRUE(view);
  const QPointF right = pointOn(kSizeRight);
  viewPress(item, right);
  viewMove(item, right + QPointF(60, 0));
  viewMove(item, right + QPointF(100, 0));
  viewRelease(item, right + QPointF(100, 0));
  EXPECT_NEAR(item->m_size, 3400, 4 * 4);  // within a pixel's worth of travel

  testing::internal::CaptureStdout();
  const QPointF knob = pointOn(kKnobBlue);
  viewPress(item, knob);
  // The helper returns a scene point while viewMove() takes an item point, so it is mapped back.
  viewMove(item, item->mapFromScene(turnedAboutPivot(*item, knob, -20)));
  viewMove(item, item->mapFromScene(turnedAboutPivot(*item, knob, -40)));
  viewRelease(item, item->mapFromScene(turnedAboutPivot(*item, knob, -40)));
  const std::string out = testing::internal::GetCapturedStdout();
  // 90 - 40 = 50; the tolerance allows for pointer positions rounded to whole pixels.
  EXPECT_NEAR(item->m_blueNeedleAngle, 50, 2);
  EXPECT_EQ(out.rfind("needle blue angle: 90, change: ", 0), 0u) << out;

  const QPointF close = pointOn(kClose);
  viewPress(item, close);
  viewRelease(item, close);
  EXPECT_TRUE(manager()->activeAccessories().isEmpty());
  CHostTestKit::processEvents();
}

}  // namespace
