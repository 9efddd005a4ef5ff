// Lines drawn into the page along the long edge and the needles.
#include <QGraphicsSceneMouseEvent>
#include <QUndoStack>
#include <cmath>

#include "handles.h"
#include "statesdrawing.h"
#include "testsupport.h"
#include "velliqor/component.h"
#include "velliqor/paper.h"
#include "velliqor/tools.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {

using namespace dizuvururu;

// These index the item's handle list, so they must keep its order.
enum Row { kClose, kSizeLeft, kSizeRight, kRotate, kDrawRed, kDrawBlue, kKnobRed, kKnobBlue, kRuler, kCentre };

// Points along the default needles: red at -45 degrees, blue straight down.
QPointF onRed(double distance) { return QPointF(distance, distance) / std::sqrt(2.0); }
QPointF onBlue(double distance) { return QPointF(0, distance); }

// Fixture with a placed set square and a pen tool. Tests send events either to the item or,
// through drive, straight to one state, and then read the page, the command journal and the undo
// stack. The numbers in the tests assume the default size of 3000, where the long edge runs from x
// = -1500 to 1500.
class DrawingTest : public SetSquareTest {
protected:
  void SetUp() override {
    item = place();
    ASSERT_TRUE(item);
    pen = CVelliqor::getToolManager()->getRecentlyUsedPenTool();
    ASSERT_TRUE(pen);
    // Clearing last keeps entries made while placing the item out of the tests' counts.
    kit->clearJournal();
  }
  // The cast is unchecked, so only the rows kRuler, kDrawRed and kDrawBlue may be passed.
  CToolItemStateDrawingLine& stateOf(Row row) {
    return static_cast<CToolItemStateDrawingLine&>(*item->handles()[row]->getState());
  }
  // Commands sent to the host since the last look.
  QStringList takeCommands() {
    const QStringList commands = journalOf("invoke");
    kit->clearJournal();
    return commands;
  }
  // Tests take the last entry as the newest line, so the page's component order matters.
  QList<boost::shared_ptr<CComponent>> lines() const {
    QList<boost::shared_ptr<CComponent>> found;
    for (const auto& component : page()->getComponents()) {
      if (component->getType() == "line") found << component;
    }
    return found;
  }
  // The line's end points in item coordinates.
  std::pair<QPointF, QPointF> endsInItem(const CComponent& line) const {
    // The ends are stored relative to the position, so it is added before mapping back from the
    // scene.
    const QPointF position = line.getPropertyValue("position").toPointF();
    return {item->mapFromScene(position + line.getPropertyValue("linestart").toPointF()),
            item->mapFromScene(position + line.getPropertyValue("lineend").toPointF())};
  }
  // The first point is the low end of the extent and the second the high one; swapped ends fail.
  void expectEnds(const CComponent& line, QPointF a, QPointF b) const {
    const auto ends = endsInItem(line);
    EXPECT_NEAR(ends.first.x(), a.x(), 1e-6);
    EXPECT_NEAR(ends.first.y(), a.y(), 1e-6);
    EXPECT_NEAR(ends.second.x(), b.x(), 1e-6);
    EXPECT_NEAR(ends.second.y(), b.y(), 1e-6);
  }
  // Runs a state directly, as the host does for its handle (also where another handle covers the
  // point, as the move handle does at the middle of the ruler strip).
  void drive(CToolItemState& state, QEvent::Type type, const QPointF& itemPoint) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(item->mapToScene(itemPoint));
    event.setButtonDownScenePos(Qt::LeftButton, directPress_);
    if (type == QEvent::GraphicsSceneMousePress) {
      // Later moves and the release carry this as their button-down point.
      directPress_ = event.scenePos();
      state.start(item, &event);
    } else if (type == QEvent::GraphicsSceneMouseMove) {
      state.perform(item, &event);
    } else {
      state.end(item, &event);
    }
  }
  CDizuvururuItem* item = nullptr;
  CTool* pen = nullptr;

private:
  QPointF directPress_;
};

TEST_F(DrawingTest, RulerLineGrowsOnlyWithItsExtent) {
  CToolItemStateDrawingLine& ruler = stateOf(kRuler);
  // x = 0 lies at extent 3000 because the size is added to x; the limits are 1500 and 4500.
  drive(ruler, QEvent::GraphicsSceneMousePress, QPointF(0, -30));
  EXPECT_EQ(ruler.extentLow(), 3000);
  EXPECT_EQ(ruler.extentHigh(), 3000);
  EXPECT_TRUE(lines().isEmpty());  // a press draws nothing
  EXPECT_EQ(takeCommands(), QStringList());

  // Each row continues from the extent the rows before it left, so their order matters.
  struct Step {
    double x;
    int low;
    int high;
    QStringList commands;
    double lineFrom;
    double lineTo;
  };
  // The comparison is order-sensitive: this is the order in which drawModifyLine sends its
  // updates.
  const QStringList updates = {"invokeUpdatePropertyCommand linestart", "invokeUpdatePropertyCommand lineend",
                               "invokeUpdatePropertyCommand position", "invokeUpdatePropertyCommand boundingrect"};
  // The extent coordinate is 3000 + x, cut to a whole number: 100.7 gives 3100, -20.5 gives 2979
  // and so x = -21, while -2000 gives 1000, below the limit of 1500.
  const Step steps[] = {
      {100.7, 3000, 3100, {"invokeInsertCommand line"}, 0, 100},
      {50, 3000, 3100, {}, 0, 100},  // inside the extent: no command
      {-20.5, 2979, 3100, updates, -21, 100},
      {-2000, 2979, 3100, {}, -21, 100},  // below half the size: the low end stays
      {1500, 2979, 4500, updates, -21, 1500},  // exactly 1.5 times the size is accepted
      {1501, 2979, 4500, {}, -21, 1500},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    drive(ruler, QEvent::GraphicsSceneMouseMove, QPointF(s.x, -12));  // only x counts
    EXPECT_EQ(ruler.extentLow(), s.low);
    EXPECT_EQ(ruler.extentHigh(), s.high);
    EXPECT_EQ(takeCommands(), s.commands);
    ASSERT_EQ(lines().size(), 1);
    expectEnds(*lines()[0], QPointF(s.lineFrom, 0), QPointF(s.lineTo, 0));
  }
  drive(ruler, QEvent::GraphicsSceneMouseRelease, QPointF(1500, -12));
  // One insert and two rounds of four updates were sent, yet the batch makes them one step.
  EXPECT_EQ(undoStack()->count(), 1);
}

TEST_F(DrawingTest, LineValuesAreCentredOnTheirScenePosition) {
  item->setPos(QPointF(400, 300));
  // The press lies 30 above the edge, but only its x counts: the line runs on the edge itself.
  press(item, QPointF(-100, -30));
  moveToItemPoint(item, QPointF(200, -30));
  release(item, item->mapToScene(QPointF(200, -30)));
  ASSERT_EQ(lines().size(), 1);
  const CComponent& line = *lines()[0];
  // An unrotated item: a horizontal line of width 300 from scene x 300 to 600 at y 300.
  EXPECT_EQ(line.getPropertyValue("position").toPointF(), QPointF(450, 300));
  EXPECT_EQ(line.getPropertyValue("linestart").toPointF(), QPointF(-150, 0));
  EXPECT_EQ(line.getPropertyValue("lineend").toPointF(), QPointF(150, 0));
  EXPECT_EQ(line.getPropertyValue("boundingrect").toRectF(), QRectF(-150, 0, 300, 0));
}

TEST_F(DrawingTest, LineOfARotatedItemFollowsItsEdge) {
  item->setRotation(90);
  press(item, QPointF(-200, -30));
  moveToItemPoint(item, QPointF(100, -30));
  release(item, item->mapToScene(QPointF(100, -30)));
  ASSERT_EQ(lines().size(), 1);
  expectEnds(*lines()[0], QPointF(-200, 0), QPointF(100, 0));
  // Bounds follow the scene's axes: turned by 90 degrees, the edge runs vertically, so the length
  // of 300 is in the height and the width is only rounding error.
  const QRectF bounds = lines()[0]->getPropertyValue("boundingrect").toRectF();
  EXPECT_NEAR(bounds.width(), 0, 1e-9);
  EXPECT_NEAR(bounds.height(), 300, 1e-9);
}

TEST_F(DrawingTest, NeedleLinesRunFromThePressDistanceOutward) {
  struct Case {
    Row strip;
    QPointF (*along)(double);
  };
  const Case cases[] = {{kDrawRed, onRed}, {kDrawBlue, onBlue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip);
    const int before = lines().size();
    // Makes sure the press will reach the strip and not another handle lying over it.
    ASSERT_EQ(item->handleAt(c.along(100)), item->handles()[c.strip].get());
    press(item, c.along(100));
    moveToItemPoint(item, c.along(300.9));
    EXPECT_EQ(stateOf(c.strip).extentLow(), 100);
    EXPECT_EQ(stateOf(c.strip).extentHigh(), 300);
    moveToItemPoint(item, c.along(1600));  // beyond half the size: no growth
    EXPECT_EQ(stateOf(c.strip).extentHigh(), 300);
    release(item, item->mapToScene(c.along(1600)));
    ASSERT_EQ(lines().size(), before + 1);
    expectEnds(*lines().last(), c.along(100), c.along(300));
  }
}

TEST_F(DrawingTest, BehindThePivotTheRedNeedleStopsAndTheBlueCountsTheDistance) {
  struct Case {
    Row strip;
    QPointF (*along)(double);
    int low;
  };
  // At -5 the red value is below the limit of 0 and the low end stays at 100; the blue value is 5,
  // the distance without its sign, which is allowed and becomes the low end.
  const Case cases[] = {{kDrawRed, onRed, 100}, {kDrawBlue, onBlue, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip);
    press(item, c.along(100));
    moveToItemPoint(item, c.along(-5));
    EXPECT_EQ(stateOf(c.strip).extentLow(), c.low);
    EXPECT_EQ(stateOf(c.strip).extentHigh(), 100);
    release(item, item->mapToScene(c.along(-5)));
  }
}

TEST_F(DrawingTest, NeedleLineOfATurnedNeedle) {
  item->m_redNeedleAngle = -150;  // down and to the left
  // Moves the handles to the new angle, so the press below finds the needle's strip.
  item->updateItem();
  // Needle angles count counterclockwise while y grows downward, hence the minus: -150 degrees
  // gives about (-0.87, 0.5).
  const QPointF direction(std::cos(-150 * M_PI / 180), -std::sin(-150 * M_PI / 180));
  // The halves keep rounding error in the rotation away from a whole number, where truncation
  // could lose a full unit: 200.5 gives 200 either way.
  press(item, direction * 200.5);
  moveToItemPoint(item, direction * 700.5);
  release(item, item->mapToScene(direction * 700.5));
  ASSERT_EQ(lines().size(), 1);
  const auto ends = endsInItem(*lines()[0]);
  EXPECT_NEAR(QLineF(QPointF(0, 0), ends.first).length(), 200, 1e-6);
  EXPECT_NEAR(QLineF(QPointF(0, 0), ends.second).length(), 700, 1e-6);
  // The lengths alone do not fix the direction; this ties the line to the needle.
  EXPECT_NEAR(QLineF(ends.first, ends.second).angle(), QLineF(QPointF(0, 0), direction).angle(), 1e-6);
}

TEST_F(DrawingTest, LineTakesThePenOfTheLastPenToolScaledToTheView) {
  pen->setToolProperty("linewidth", 3.0);
  pen->setToolProperty("linestyle", int(Qt::DashLine));
  pen->setToolProperty("pencolor", QColor(Qt::darkGreen));
  CVelliqorView* view = CVelliqor::getView();
  // The expected width is 3 * 2 / scale: 12 at scale 0.5 and 3 at scale 2.
  view->setLPtoDPRatio(2);
  // A turned view keeps its scale: the width must not follow the cosine of the turn.
  struct Case {
    double degrees;
    double scale;
    double width;
  } cases[] = {{0, 0.5, 12}, {90, 0.5, 12}, {180, 0.5, 12}, {30, 0.5, 12}, {-45, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    view->setTransform(QTransform().rotate(c.degrees).scale(c.scale, c.scale));
    // A failure here means the view, not the line, got the scale wrong.
    EXPECT_NEAR(view->getCurrentScale(), c.scale, 1e-12);
    const int before = lines().size();
    press(item, QPointF(-200, -30));
    moveToItemPoint(item, QPointF(-100, -30));
    release(item, item->mapToScene(QPointF(-100, -30)));
    ASSERT_EQ(lines().size(), before + 1);
    const CComponent& line = *lines().back();
    EXPECT_NEAR(line.getPropertyValue("linewidth").toDouble(), c.width, 1e-9);
    EXPECT_EQ(line.getPropertyValue("linestyle"), QVariant(int(Qt::DashLine)));
    // The state hands the colour over as text, so the name is compared and not a QColor.
    EXPECT_EQ(line.getPropertyValue("pencolor"), QVariant(QColor(Qt::darkGreen).name()));
  }
  view->setTransform(QTransform());
}

TEST_F(DrawingTest, RefusedPrivilegeDrawsNothingButStillOpensAndClosesTheBatch) {
  kit->refusePrivilege("tool.insertline");
  press(item, QPointF(-200, -30));
  // Each of these moves grows the extent, the last one at its low end, so drawing is attempted
  // three times.
  for (double x : {100.0, 200.0, -300.0}) moveToItemPoint(item, QPointF(x, -30));
  release(item, item->mapToScene(QPointF(-300, -30)));
  EXPECT_TRUE(lines().isEmpty());
  EXPECT_EQ(journalOf("invoke"), QStringList());
  EXPECT_EQ(journalOf("CBatchModeScope").size(), 1);
  // Start opens the batch before the privilege is asked for, and end closes it without discarding.
  EXPECT_EQ(journalOf("~CBatchModeScope"), QStringList({"~CBatchModeScope discard=0"}));
}

TEST_F(DrawingTest, NoLineComponentNowThenTheNextGrowthCreatesIt) {
  CComponent::create("line");  // the host's built-in types are in place before one is taken away
  ASSERT_TRUE(CComponent::removePrototype("line"));
  press(item, QPointF(-200, -30));
  moveToItemPoint(item, QPointF(-100, -30));
  EXPECT_TRUE(lines().isEmpty());
  CComponent::registerBuiltinPrototypes();
  moveToItemPoint(item, QPointF(-100, -30));  // no growth: still nothing
  EXPECT_TRUE(lines().isEmpty());
  // This growth creates the line from the stored extent, which still begins at the press and kept
  // growing while no component could be made.
  moveToItemPoint(item, QPointF(-50, -30));
  release(item, item->mapToScene(QPointF(-50, -30)));
  ASSERT_EQ(lines().size(), 1);
  expectEnds(*lines()[0], QPointF(-200, 0), QPointF(-50, 0));  // the whole extent
}

TEST_F(DrawingTest, EachDragIsOneUndoStepAndADragWithoutGrowthNone) {
  // Both drags start at the same point, but end lets go of the first line, so the second drag
  // inserts its own.
  for (double reach : {100.0, 250.0}) {
    press(item, QPointF(-200, -30));
    for (double x = -190; x <= reach; x += 10) moveToItemPoint(item, QPointF(x, -30));
    release(item, item->mapToScene(QPointF(reach, -30)));
  }
  press(item, QPointF(-200, -30));
  moveToItemPoint(item, QPointF(-199.5, -30));  // truncates to the press value
  release(item, item->mapToScene(QPointF(-199.5, -30)));
  ASSERT_EQ(lines().size(), 2);
  // The third drag closed a batch without commands, which adds no undo step.
  EXPECT_EQ(undoStack()->count(), 2);
  undoStack()->undo();
  ASSERT_EQ(lines().size(), 1);
  expectEnds(*lines()[0], QPointF(-200, 0), QPointF(100, 0));  // the second drag undone whole
  undoStack()->undo();
  EXPECT_TRUE(lines().isEmpty());
}

// Real mouse events on the board view, the board's pen tool active.
TEST_F(DrawingTest, StrokeOnTheViewAlongTheRulerInsertsOneLine) {
  ASSERT_TRUE(CVelliqor::getToolManager()->setActiveTool(pen->getName()));
  viewPress(item, QPointF(-200, -30));
  for (double x : {-100.0, 0.0, 150.0, 300.0}) viewMove(item, QPointF(x, -30));
  viewRelease(item, QPointF(300, -30));
  ASSERT_EQ(lines().size(), 1);
  const auto ends = endsInItem(*lines()[0]);
  // Pixels of the view: within a pixel's worth of item units.
  const double pixel = 1 / CVelliqor::getView()->getCurrentScale() + 1;
  // The added 1 in the tolerance leaves room for truncation to whole units.
  EXPECT_NEAR(ends.first.x(), -200, pixel);
  EXPECT_NEAR(ends.second.x(), 300, pixel);
  // Exact, because the ruler's end points lie at y = 0 whichever pixel row the pointer hit.
  EXPECT_EQ(ends.first.y(), 0);
  EXPECT_EQ(undoStack()->count(), 1);
}

}  // namespace
