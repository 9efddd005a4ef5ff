// Scene accessories: handles, their cursors and states, and an item closed by its own state.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStringList>

#include "velliqor/action.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/testkit.h"
#include "velliqor/toolitem.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {

// The log the states write to, kept at file level because they sit inside handles that the items
// create themselves. SetUp() empties it for each test.
QStringList g_calls;
// Counts living TestItems, prototypes included. SetUp() does not reset it, so the exact counts
// expected below rely on the items of earlier tests being gone.
int g_liveItems = 0;

// Writes each call as name and method, such as "draw.start", so a test can compare both which
// handle's state ran and in what order.
class RecordingState : public CToolItemState {
public:
  explicit RecordingState(QString name) : name_(std::move(name)) {}
  void start(CAbstractToolItem*, QGraphicsSceneMouseEvent*) override { g_calls << name_ + ".start"; }
  void perform(CAbstractToolItem*, QGraphicsSceneMouseEvent*) override { g_calls << name_ + ".perform"; }
  void end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override {
    g_calls << name_ + ".end";
    // Only the end goes on to the base class; start and perform stop at the log.
    CToolItemState::end(item, event);
  }

private:
  QString name_;
};

// Closes the item from its own end, as a close button does, and then still reads its state.
class ClosingState : public CToolItemState {
public:
  void end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override {
    // The base class ends first and the hit test follows. The release point is turned from scene
    // into item coordinates, because the polygon is compared in those: a release at (185, 185)
    // lies in the 170 to 200 square and closes the item, one at (20, 20) does not.
    CToolItemState::end(item, event);
    if (getPolygon().containsPoint(item->mapFromScene(event->scenePos()), Qt::OddEvenFill)) {
      CVelliqor::getSceneAccessoryManager()->deactivateAccessory(item->getID());
      // Reads the item again after its deactivation. This works because the item is freed later,
      // from the event loop, and the log entry shows that the read succeeded.
      g_calls << QStringLiteral("closed %1").arg(item->getID());
    }
  }
};

class SquareHandle : public CToolItemHandle {
public:
  // The base class gets a single side length, so the rectangles passed in must be square.
  SquareHandle(QRectF rect, Qt::CursorShape cursor, boost::shared_ptr<CToolItemState> state)
      : CToolItemHandle(rect.width(), std::move(state)), place_(rect), cursor_(cursor) {}
  QCursor getCursor() const override { return QCursor(cursor_); }
  // Ignores the item's rectangle and takes the fixed place, in item coordinates. The handle's
  // rectangle is set from that place here and not in the constructor, so setupHandles() has to
  // call this for each handle.
  void updatePosition(const QRectF&) override { m_rect = place_; }

private:
  QRectF place_;
  Qt::CursorShape cursor_;
};

// A 200 x 200 item: a move handle over all of it, a close handle in its corner, and a drawing
// handle overlapping the move handle.
class TestItem : public CAbstractToolItem {
public:
  TestItem() { ++g_liveItems; }
  ~TestItem() override { --g_liveItems; }
  QRectF boundingRect() const override { return QRectF(0, 0, 200, 200); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
    CAbstractToolItem::paint(painter, option, widget);
  }
  // A clone is a new item built by the default constructor, so it adds one to the count as well.
  boost::shared_ptr<CAbstractToolItem> clone() const override { return boost::shared_ptr<CAbstractToolItem>(new TestItem); }
  // The limit that the counting test reaches with its second placed item.
  int getMaxNumberOfAllowedTools() const override { return 2; }
  QString getToolName() const override { return QStringLiteral("testitem"); }
  QCursor getNormalCursor() const override { return QCursor(Qt::CrossCursor); }
  void setupHandles(QVector<boost::shared_ptr<CToolItemHandle>>& handles) override {
    // Cleared first, so that a repeated call leaves three handles and not six.
    handles.clear();
    handles.append(boost::shared_ptr<CToolItemHandle>(new SquareHandle(
        QRectF(0, 0, 150, 150), Qt::OpenHandCursor, boost::shared_ptr<CToolItemState>(new RecordingState("move")))));
    // Lies wholly inside the move handle, from 100 to 140 on both axes, and must come after it in
    // the list: the later handle wins, which the cursor test checks at (120, 120).
    handles.append(boost::shared_ptr<CToolItemHandle>(new SquareHandle(
        QRectF(100, 100, 40, 40), Qt::CrossCursor, boost::shared_ptr<CToolItemState>(new RecordingState("draw")))));
    handles.append(boost::shared_ptr<CToolItemHandle>(new SquareHandle(
        QRectF(170, 170, 30, 30), Qt::PointingHandCursor, boost::shared_ptr<CToolItemState>(new ClosingState))));
    for (const auto& handle : handles) handle->updatePosition(boundingRect());
  }
};

class ToolItemTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls.clear();
    manager = CVelliqor::getSceneAccessoryManager();
    // The registered prototype counts as a living item, so a test with one placed item sees two.
    ASSERT_EQ(manager->registerAccessory(boost::shared_ptr<CToolGraphics>(
                  new CToolGraphics(boost::shared_ptr<CAbstractToolItem>(new TestItem)))),
              0);
  }

  void send(CAbstractToolItem* item, QEvent::Type type, QPointF itemPoint) {
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(item->mapToScene(itemPoint));
    event.setPos(itemPoint);
    // Follows Qt's own events: a move names no button as its cause but has the left one held, and
    // a release names the left button with none held any more.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setButtonDownScenePos(Qt::LeftButton, item->mapToScene(itemPoint));
    QCoreApplication::sendEvent(item->scene(), &event);
  }

  // Built with the fixture, before SetUp() asks for the manager, and new for each test.
  CHostTestKit kit;
  CSceneAccessoryManager* manager = nullptr;
};

TEST_F(ToolItemTest, HandleUnderThePointerGivesCursorAndState) {
  CAbstractToolItem* item = manager->activateAccessory("testitem");
  ASSERT_TRUE(item);
  struct Case {
    QPointF point;
    // Null stands both for a point without a handle and for the close handle, whose state has no
    // name; the cursor tells the two apart.
    const char* state;
    Qt::CursorShape cursor;
  };
  const Case cases[] = {
      {{10, 10}, "move", Qt::OpenHandCursor},
      {{120, 120}, "draw", Qt::CrossCursor},  // the later handle wins where two overlap
      {{180, 180}, nullptr, Qt::PointingHandCursor},
      {{160, 20}, nullptr, Qt::CrossCursor},  // no handle: the item's normal cursor
  };
  for (const Case& c : cases) {
    CToolItemHandle* handle = item->handleAt(c.point);
    // The pointer coming onto the item and moving over it shows the cursor of the handle under it.
    for (QEvent::Type type : {QEvent::GraphicsSceneHoverEnter, QEvent::GraphicsSceneHoverMove}) {
      // Dropped before each event, so the shape checked below comes from this event and not from
      // the one before.
      item->unsetCursor();
      QGraphicsSceneHoverEvent hover(type);
      hover.setPos(c.point);
      hover.setScenePos(item->mapToScene(c.point));
      item->scene()->sendEvent(item, &hover);
      EXPECT_EQ(item->cursor().shape(), c.cursor) << c.point.x() << " " << type;
    }
    // A cross cursor without a state name marks the point outside the handles. (120, 120) shows a
    // cross too, but it has the state "draw" and goes on to the handle checks.
    if (c.cursor == Qt::CrossCursor && !c.state) {
      EXPECT_EQ(handle, nullptr);
      EXPECT_EQ(item->getNormalCursor().shape(), Qt::CrossCursor);
      continue;
    }
    ASSERT_TRUE(handle) << c.point.x();
    EXPECT_EQ(handle->getCursor().shape(), c.cursor);
  }
}

TEST_F(ToolItemTest, PressMoveReleaseRunTheStateOfThePressedHandle) {
  CAbstractToolItem* item = manager->activateAccessory("testitem");
  ASSERT_TRUE(item);
  QGraphicsScene* scene = item->scene();
  ASSERT_TRUE(scene);
  send(item, QEvent::GraphicsSceneMousePress, {120, 120});
  send(item, QEvent::GraphicsSceneMouseMove, {10, 10});  // leaving the handle keeps its state
  send(item, QEvent::GraphicsSceneMouseMove, {15, 10});
  // The pointer is now at (15, 10), over the move handle with its open hand, so a cursor chosen by
  // position would differ.
  EXPECT_EQ(item->cursor().shape(), Qt::CrossCursor);  // the pressed handle's cursor stays
  send(item, QEvent::GraphicsSceneMouseRelease, {15, 10});
  // One perform for each of the two moves, and no entry from "move", although both moves were over
  // that handle.
  EXPECT_EQ(g_calls, QStringList({"draw.start", "draw.perform", "draw.perform", "draw.end"}));
}

TEST_F(ToolItemTest, ItemClosedFromItsOwnEndIsFreedAfterTheEvent) {
  CAbstractToolItem* item = manager->activateAccessory("testitem");
  ASSERT_TRUE(item);
  // Kept before the release, since the expected log entry needs the id after the item has been
  // closed.
  const qint64 id = item->getID();
  EXPECT_EQ(g_liveItems, 2);  // the prototype and the placed one
  send(item, QEvent::GraphicsSceneMousePress, {180, 180});
  QGraphicsScene* scene = item->scene();
  QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
  release.setScenePos(item->mapToScene(QPointF(185, 185)));
  release.setButton(Qt::LeftButton);
  QCoreApplication::sendEvent(scene, &release);
  EXPECT_EQ(g_calls, QStringList({QStringLiteral("closed %1").arg(id)}));
  EXPECT_TRUE(manager->activeAccessories().isEmpty());
  EXPECT_EQ(g_liveItems, 2);  // still alive until the event loop runs
  // Running the events frees the closed item, which leaves the prototype.
  CHostTestKit::processEvents();
  EXPECT_EQ(g_liveItems, 1);
}

TEST_F(ToolItemTest, ReleaseOutsideTheCloseHandleKeepsTheItem) {
  CAbstractToolItem* item = manager->activateAccessory("testitem");
  send(item, QEvent::GraphicsSceneMousePress, {180, 180});
  // The release still goes to the close handle's state, as that handle was pressed, but (20, 20)
  // is outside its polygon.
  send(item, QEvent::GraphicsSceneMouseRelease, {20, 20});
  // Lets a delayed removal happen before the count is checked.
  CHostTestKit::processEvents();
  EXPECT_EQ(manager->activeAccessories().size(), 1);
}

TEST_F(ToolItemTest, ManagerCountsPlacedItemsAgainstTheItemsLimit) {
  EXPECT_TRUE(manager->canActivateNewAccessory("testitem"));
  EXPECT_TRUE(manager->activateAccessory("testitem"));
  EXPECT_TRUE(manager->activateAccessory("testitem"));
  EXPECT_FALSE(manager->canActivateNewAccessory("testitem"));
  // Past the limit of two the manager answers null and places nothing.
  EXPECT_EQ(manager->activateAccessory("testitem"), nullptr);
  EXPECT_FALSE(manager->canActivateNewAccessory("unknown"));
  // Frees the places at once: a new item is allowed before the event loop has run.
  manager->deactivateAll(false);
  EXPECT_TRUE(manager->canActivateNewAccessory("testitem"));
  EXPECT_TRUE(manager->unregisterAccessory("testitem"));
  EXPECT_FALSE(manager->canActivateNewAccessory("testitem"));
  CHostTestKit::processEvents();
  // The two placed items and the unregistered prototype are gone once the events have run.
  EXPECT_EQ(g_liveItems, 0);
}

TEST_F(ToolItemTest, AccessoryActionPlacesItsToolAndChecksItself) {
  boost::shared_ptr<CAction> action(new CSceneAccessoryAction("tool.testitem", QIcon(), nullptr));
  // The action's id is "tool.testitem", while the manager knows the tool as "testitem"; this call
  // joins the two.
  static_cast<CSceneAccessoryAction*>(action.get())->setToolName("testitem");
  action->setCheckable(true);
  ASSERT_EQ(kit.core().actionManager()->registerAction(action), 0);
  EXPECT_TRUE(kit.core().actionManager()->triggerAction("tool.testitem"));
  EXPECT_EQ(manager->activeCount("testitem"), 1);
  EXPECT_TRUE(action->isChecked());
}

TEST_F(ToolItemTest, HostWithoutAccessoriesAnswersNull) {
  kit.setSceneAccessoriesEnabled(false);
  // Asks afresh, because the fixture's own pointer was fetched in SetUp(), before the accessories
  // were switched off.
  EXPECT_EQ(CVelliqor::getSceneAccessoryManager(), nullptr);
}

}  // namespace
