// The set square's data, outline, placement and handle table.
#include <QGraphicsView>
#include <QPolygonF>
#include <typeinfo>

#include "handles.h"
#include "statesadjusting.h"
#include "statesdrawing.h"
#include "testsupport.h"
#include "velliqor/gridhelper.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {

using namespace dizuvururu;

// The centre is rounded to a whole pixel before it is mapped, since mapToScene takes integer
// points: a 801 wide viewport gives 400.5 and so 401. Placement is compared exactly with this
// result, so a change in the rounding here would shift the expected positions.
QPointF viewCentreInScene() {
  QGraphicsView* view = CVelliqor::getView();
  const QRect viewport = view->viewport()->rect();
  return view->mapToScene(QPointF(viewport.width() * 0.5, viewport.height() * 0.5).toPoint());
}

class ItemTest : public SetSquareTest {};

TEST_F(ItemTest, OutlineFollowsTheSize) {
  struct Case {
    int size;
    QRectF bounds;
    // Half the size in whole units, so 2501 gives 1250. The height in bounds is this half plus the
    // 60 of the ruler strip: 1250 + 60 = 1310.
    int half;
  };
  const Case cases[] = {
      {3000, QRectF(-1500, -60, 3000, 1560), 1500},
      {2501, QRectF(-1250, -60, 2501, 1310), 1250},  // odd: the strip reaches one unit further right
      {30000, QRectF(-15000, -60, 30000, 15060), 15000},
  };
  for (const Case& c : cases) {
    CDizuvururuItem item;
    item.m_size = c.size;
    EXPECT_EQ(item.boundingRect(), c.bounds) << c.size;
    const QPolygonF outline = item.shape().toFillPolygon();
    const QRectF outlineBounds = outline.boundingRect();
    EXPECT_EQ(outlineBounds, c.bounds) << c.size;
    // The triangle's corners lie on the outline; its right angle is the lowest point.
    for (const QPointF corner : {QPointF(-c.half, 0), QPointF(0, c.half), QPointF(c.half, 0)}) {
      // QPolygonF::contains looks for the point among the vertices and does not test the area, so
      // each corner has to be a vertex of the outline itself.
      EXPECT_TRUE(outline.contains(corner)) << c.size << " " << corner.x() << "," << corner.y();
    }
  }
}

// Each leg is the line |x| + y = 1500, which decides the lower points: (-700, 700) adds up to 1400
// and is inside, (800, 800) to 1600 and is outside.
TEST_F(ItemTest, OutlineHoldsTheRulerStripAndTheTriangleOnly) {
  CDizuvururuItem item;
  struct Case {
    QPointF point;
    bool inside;
  };
  const Case cases[] = {
      {{0, -30}, true},       // ruler strip above the long edge
      {{-1490, -59}, true},   // its far corner
      {{0, -61}, false},      // above the strip
      {{0, 1499}, true},      // just above the right angle
      {{0, 1501}, false},     // below it
      {{800, 800}, false},    // below the right leg
      {{-800, 800}, false},   // below the left leg
      {{-700, 700}, true},
      {{1600, 10}, false},    // beyond the edge's end
  };
  const QPainterPath shape = item.shape();
  for (const Case& c : cases) EXPECT_EQ(shape.contains(c.point), c.inside) << c.point.x() << "," << c.point.y();
}

// The default size, tick unit and angles matter beyond this test: clone() has to return to them,
// and painted positions elsewhere are worked out from them.
TEST_F(ItemTest, SmallAnswersToTheHost) {
  CDizuvururuItem item;
  EXPECT_EQ(item.type(), 65794);
  EXPECT_EQ(item.getMaxNumberOfAllowedTools(), 2);
  EXPECT_EQ(item.getToolName(), "dizuvururu");
  EXPECT_EQ(item.getNormalCursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(item.m_size, 3000);
  EXPECT_EQ(item.m_tickUnit, 6);
  EXPECT_EQ(item.m_redNeedleAngle, -45);
  EXPECT_EQ(item.m_blueNeedleAngle, 90);
}

// The offset from the view centre fits 50 times the number of live set squares, the new one
// included. With the prototype as number one, the first placed gets 2 * 50 = 100 and the second
// 150.
TEST_F(ItemTest, NewItemsStepFromTheViewCentreAndTheCountFallsWithClosedOnes) {
  // The registered prototype is the first live set square.
  ASSERT_EQ(CDizuvururuItem::numberInstances(), 1u);
  const QPointF centre = viewCentreInScene();
  CDizuvururuItem* first = place();
  CDizuvururuItem* second = place();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->pos(), centre + QPointF(100, 100));
  EXPECT_EQ(second->pos(), centre + QPointF(150, 150));
  EXPECT_EQ(CDizuvururuItem::numberInstances(), 3u);
  EXPECT_EQ(place(), nullptr);  // two set squares are the most the host places

  manager()->deactivateAccessory(second->getID());
  // Pending events run before the count is read, so a deletion that was put off until then has
  // taken place. A count of 2 also shows that the refused third placement left no instance behind.
  CHostTestKit::processEvents();
  EXPECT_EQ(CDizuvururuItem::numberInstances(), 2u);
  CDizuvururuItem* third = place();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->pos(), centre + QPointF(150, 150));  // the freed place is used again
}

// Rotation, size, both angles and tick unit are moved off their defaults first, so any value
// carried over from the original would show in the copy.
TEST_F(ItemTest, CloneIsADefaultSetSquarePlacedAnew) {
  CDizuvururuItem* item = place();
  ASSERT_TRUE(item);
  item->setRotation(33);
  item->m_size = 5000;
  item->m_redNeedleAngle = -120;
  item->m_blueNeedleAngle = 10;
  item->m_tickUnit = 9;
  const boost::shared_ptr<CAbstractToolItem> copy = item->clone();
  // The clone arrives as the base type, and the cast gives null for any other class, which is
  // checked before the members are read.
  auto* square = dynamic_cast<CDizuvururuItem*>(copy.get());
  ASSERT_TRUE(square);
  EXPECT_EQ(square->m_size, 3000);
  EXPECT_EQ(square->m_redNeedleAngle, -45);
  EXPECT_EQ(square->m_blueNeedleAngle, 90);
  EXPECT_EQ(square->m_tickUnit, 6);
  EXPECT_EQ(square->rotation(), 0);
  EXPECT_EQ(square->pos(), viewCentreInScene() + QPointF(150, 150));  // third live one
}

// The expected value comes from the same helper with the same arguments in both rounds, so the
// item has to leave it to the helper whether the snap setting applies.
TEST_F(ItemTest, ProposedPositionsSnapToTheGridOnlyWhileSnapping) {
  CDizuvururuItem item;
  const double spacing = 40;
  CGridHelper::setGridSpacing(spacing);
  const QPointF proposed(118.7, 61.2);
  for (const bool snapping : {true, false}) {
    CGridHelper::setSnapEnabled(snapping);
    EXPECT_EQ(item.adjustToolPosition(proposed), CGridHelper::snapToAnyIntersection(proposed, true)) << snapping;
  }
  // The setting is global, so it is switched back on. The last check then proves that snapping
  // really moves this point; otherwise the comparisons above could pass with a helper that does
  // nothing.
  CGridHelper::setSnapEnabled(true);
  EXPECT_NE(item.adjustToolPosition(proposed), proposed);
}

TEST_F(ItemTest, HandleTableGivesClassesSizesAndStatesInOrder) {
  CDizuvururuItem item;
  QVector<boost::shared_ptr<CToolItemHandle>> handles;
  // A stray entry that setupHandles has to remove: if it only appended, the count would be 11 and
  // each row would be off by one.
  handles.append(boost::shared_ptr<CToolItemHandle>(new CToolItemHandleClose(&item, 5)));  // cleared first
  item.setupHandles(handles);
  // The type descriptions are held by reference because std::type_info cannot be copied; they live
  // until the program ends.
  struct Row {
    const std::type_info& handle;
    double size;
    const std::type_info& state;
  };
  const Row rows[] = {
      {typeid(CToolItemHandleClose), 50, typeid(CToolItemStateClosing)},
      {typeid(CToolItemHandleRulerLengthLeft), 100, typeid(CToolItemStateChangingSizeLeft)},
      {typeid(CToolItemHandleRulerLengthRight), 100, typeid(CToolItemStateChangingSizeRight)},
      {typeid(CDizuvururuHandleRotate), 50, typeid(CToolItemStateRotating)},
      {typeid(CToolItemHandleDrawingRed), 120, typeid(CToolItemStateDrawingLineRed)},
      {typeid(CToolItemHandleDrawingBlue), 120, typeid(CToolItemStateDrawingLineBlue)},
      {typeid(CToolItemHandleNeedleRed), 120, typeid(CToolItemStateChangingNeedleRed)},
      {typeid(CToolItemHandleNeedleBlue), 120, typeid(CToolItemStateChangingNeedleBlue)},
      {typeid(CToolItemHandleDrawingArea), 10, typeid(CToolItemStateDrawingLineRuler)},
      {typeid(CToolItemHandleCoverCenter), 120, typeid(CToolItemStateMoving)},
  };
  ASSERT_EQ(handles.size(), 10);
  for (int i = 0; i < handles.size(); ++i) {
    SCOPED_TRACE(i);
    // Applied to the object and not the pointer, typeid gives the class it was created as, so a
    // base or derived class in its place fails.
    EXPECT_EQ(typeid(*handles[i]), rows[i].handle);
    EXPECT_EQ(handles[i]->getSize(), rows[i].size);
    // Stops here if there is no state, because the next line dereferences it.
    ASSERT_TRUE(handles[i]->getState());
    EXPECT_EQ(typeid(*handles[i]->getState()), rows[i].state);
    EXPECT_FALSE(handles[i]->getRect().isNull());  // laid out at once
  }
}

}  // namespace
