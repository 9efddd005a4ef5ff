// The set-square plug-in through the host's real loader: identity, set-up and tear-down, the menu
// action and its availability, and a set square placed and used on the board.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QUndoStack>

#include "velliqor/action.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/log.h"
#include "velliqor/paper.h"
#include "velliqor/plugin.h"
#include "velliqor/pluginsteps.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/testkit.h"
#include "velliqor/toolitem.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

namespace {

// Loads the built plug-in into a test host and checks what it leaves in the action manager, the
// menus, the accessory manager and the host's journal. Each test loads it through the fixture,
// which remembers whether set-up was begun and tears the plug-in down at the end if so. Triggering
// the action places a set square as an active accessory, and the later tests follow that item
// through its position, its handles and mouse events on the viewport. Tests that compare the whole
// journal clear it first, so that only the step under test is listed.
const char* const kPluginId = "uk.co.veradoradivaruz.Dizuvururu Tool-1.0";

class PluginTest : public ::testing::Test {
protected:
  // A test that calls tearDown() itself must reset setUp, or the plug-in would be torn down twice.
  // Pending events are processed here while kit, a member of the fixture, still exists.
  void TearDown() override {
    if (plugin && setUp) plugin->tearDown();
    CHostTestKit::processEvents();
  }
  IPlugin* load() {
    plugin = pluginsteps::loadBuiltPlugin(kit, "zeichendreieck", "zeichendreieck");
    return plugin;
  }
  // The flag is raised before setUp() runs, so a set-up that returns false is still torn down; it
  // can leave an accessory registered even then.
  bool loadAndSetUp() {
    if (!load()) return false;
    setUp = true;
    return plugin->setUp();
  }
  // Looks the action up at each call, so it gives null once tear-down has unregistered it.
  CAction* action() { return kit.core().actionManager()->getAction("tool.dizuvururu"); }
  CSceneAccessoryManager* accessories() const { return CVelliqor::getSceneAccessoryManager(); }
  QList<boost::shared_ptr<CComponent>> pageContent() const {
    return CVelliqor::getWorkspace()->getCurrentPaper()->getComponents();
  }

  CHostTestKit kit;
  IPlugin* plugin = nullptr;
  bool setUp = false;
};

TEST_F(PluginTest, LoadsThroughTheHostWithItsIdentity) {
  ASSERT_TRUE(load());
  EXPECT_EQ(plugin->getID(), kPluginId);
  EXPECT_EQ(plugin->getPluginName(), "dizuvururu");
  EXPECT_FALSE(plugin->hasAbout());
  EXPECT_FALSE(plugin->hasSettingsUi());
  EXPECT_FALSE(plugin->hasHelp());
  // The class's own name and the interface identifier both lead back to the plug-in; an interface
  // it does not offer, an unknown name and a null name give null.
  pluginsteps::expectMetacasts(*plugin, {{"CDizuvururuPlugIn", plugin},
                                         {"jp.zaviravoror.dravelin.cpluginex/1.3", static_cast<IPlugin*>(plugin)},
                                         {"IExternalDeviceProvider", nullptr},
                                         {"CNoSuchClass", nullptr},
                                         {nullptr, nullptr}});
}

TEST_F(PluginTest, SetUpPlacesTheActionUnderAccessoriesAndRegistersTheSetSquare) {
  ASSERT_TRUE(load());
  kit.clearJournal();
  setUp = true;
  EXPECT_TRUE(plugin->setUp());
  EXPECT_EQ(kit.core().actionsUnder("menu.accessories"), QStringList({"tool.dizuvururu"}));
  ASSERT_TRUE(action());
  EXPECT_EQ(action()->getLabelText(), "Reverurerodori");
  EXPECT_FALSE(action()->icon().isNull());  // the plug-in's own resource
  EXPECT_TRUE(accessories()->isRegistered("dizuvururu"));
  // Comparing the whole list checks the order and the absence of further entries: the action is
  // registered before the menu refers to it by name.
  EXPECT_EQ(kit.journal(), QStringList({"registerAction tool.dizuvururu",
                                        "addActionToMenuUnder menu.accessories tool.dizuvururu",
                                        "registerAccessory dizuvururu"}));
}

TEST_F(PluginTest, RefusedActionStillGetsItsMenuRequestAndTheAccessory) {
  kit.refuseRegistration("tool.dizuvururu");
  ASSERT_TRUE(load());
  kit.clearJournal();
  setUp = true;
  // One refused registration makes the whole result false but does not stop the steps after it.
  EXPECT_FALSE(plugin->setUp());
  EXPECT_TRUE(kit.journal().contains("addActionToMenuUnder menu.accessories tool.dizuvururu"));
  EXPECT_TRUE(accessories()->isRegistered("dizuvururu"));
}

TEST_F(PluginTest, WithoutSceneAccessoriesOnlyTheActionComesAndItIsNeverAvailable) {
  // Switched off before loading, so that set-up already runs without scene accessories.
  kit.setSceneAccessoriesEnabled(false);
  ASSERT_TRUE(loadAndSetUp());
  ASSERT_TRUE(action());
  EXPECT_FALSE(action()->isAvailable());
  EXPECT_FALSE(kit.journal().contains("registerAccessory dizuvururu"));
  plugin->tearDown();
  // Keeps the fixture from tearing the plug-in down a second time.
  setUp = false;
  EXPECT_EQ(action(), nullptr);
}

TEST_F(PluginTest, ActionIsAvailableForTwoSetSquaresAndNeverOnTheLiveDesktop) {
  ASSERT_TRUE(loadAndSetUp());
  CVelliqorView* view = CVelliqor::getView();
  view->setLiveDesktopMode(true, false);
  EXPECT_FALSE(action()->isAvailable());  // even with none placed
  view->setLiveDesktopMode(false, false);

  // Availability depends on how many set squares are active: it holds with none and with one, and
  // ends with two. A third trigger returns false and leaves the count at 2.
  EXPECT_TRUE(action()->isAvailable());
  EXPECT_TRUE(kit.core().actionManager()->triggerAction("tool.dizuvururu"));
  EXPECT_TRUE(action()->isAvailable());
  EXPECT_TRUE(kit.core().actionManager()->triggerAction("tool.dizuvururu"));
  EXPECT_FALSE(action()->isAvailable());
  EXPECT_FALSE(kit.core().actionManager()->triggerAction("tool.dizuvururu"));
  ASSERT_EQ(accessories()->activeAccessories().size(), 2);

  // Closing one takes the count from 2 to 1, below the limit, so the action becomes available
  // again without a new set-up.
  accessories()->deactivateAccessory(accessories()->activeAccessories()[0]->getID());
  CHostTestKit::processEvents();
  EXPECT_TRUE(action()->isAvailable());
}

TEST_F(PluginTest, PlacedSetSquareStandsRightAndBelowTheViewCentre) {
  ASSERT_TRUE(loadAndSetUp());
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("tool.dizuvururu"));
  ASSERT_EQ(accessories()->activeAccessories().size(), 1);
  CAbstractToolItem* item = accessories()->activeAccessories()[0];
  EXPECT_EQ(item->type(), 65794);
  EXPECT_EQ(item->getToolName(), "dizuvururu");
  // In item coordinates with the pivot at (0, 0): a width of 3000 gives x from -1500 to 1500, and
  // y runs from -60 above the pivot to 1500 below it.
  EXPECT_EQ(item->boundingRect(), QRectF(-1500, -60, 3000, 1560));
  EXPECT_EQ(item->handles().size(), 10);
  QGraphicsView* view = CVelliqor::getView();
  const QRect viewport = view->viewport()->rect();
  // toPoint() rounds the half pixel of an odd viewport size, for example 400.5 to 401, and the
  // exact comparison below depends on that rounding.
  const QPointF centre = view->mapToScene(QPointF(viewport.width() * 0.5, viewport.height() * 0.5).toPoint());
  EXPECT_EQ(item->pos(), centre + QPointF(100, 100));  // the prototype counts as the first
}

TEST_F(PluginTest, TearDownClosesPlacedSetSquaresBeforeUnregistering) {
  ASSERT_TRUE(loadAndSetUp());
  kit.core().actionManager()->triggerAction("tool.dizuvururu");
  kit.core().actionManager()->triggerAction("tool.dizuvururu");
  kit.clearJournal();
  plugin->tearDown();
  setUp = false;
  // The action goes first, so nothing can trigger another set square, and the placed ones are
  // closed while their accessory is still registered.
  EXPECT_EQ(kit.journal(),
            QStringList({"unregisterAction tool.dizuvururu", "deactivateAll", "unregisterAccessory dizuvururu"}));
  EXPECT_TRUE(accessories()->activeAccessories().isEmpty());
  EXPECT_FALSE(accessories()->isRegistered("dizuvururu"));
  EXPECT_EQ(action(), nullptr);
}

TEST_F(PluginTest, AvailabilityWritesTraceLinesOnlyAtTraceLevel) {
  ASSERT_TRUE(loadAndSetUp());
  for (const char* level : {"TRACE", "DEBUG"}) {
    QStringList lines;
    // The sink refers to lines, which lives for one pass of the loop, so it is removed again
    // before an assertion can leave the test.
    CLogSystem::setSink([&](const QString&, const QString& line) { lines << line; });
    CLogSystem::setLevel(level);
    action()->isAvailable();
    CLogSystem::setLevel("INFO");
    CLogSystem::setSink(nullptr);
    if (QString(level) != "TRACE") {
      EXPECT_TRUE(lines.isEmpty());
      continue;
    }
    // One call writes one line on entry and one on exit.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(".\\geodreieckaction(")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("Enter CDizuvururuAction::isAvailable")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("Exit CDizuvururuAction::isAvailable")) << lines[1].toStdString();
  }
}

// From the menu to a line on the page and back to an empty board, with the mouse on the view.
TEST_F(PluginTest, SetSquareFromTheMenuDrawsALineAndClosesWithTheMouse) {
  ASSERT_TRUE(loadAndSetUp());
  ASSERT_TRUE(kit.core().actionManager()->triggerAction("tool.dizuvururu"));
  CAbstractToolItem* item = accessories()->activeAccessories()[0];
  CVelliqorView* view = CVelliqor::getView();
  QWidget* viewport = view->viewport();
  // Maps the item point to a viewport pixel at the time of the call, so it follows the item if
  // that has moved. As in Qt's own events, a move names no changed button, and buttons is the
  // state after the event, hence none for a release.
  auto send = [&](QEvent::Type type, const QPointF& itemPoint, Qt::MouseButtons buttons) {
    const QPoint pixel = view->mapFromScene(item->mapToScene(itemPoint));
    QMouseEvent event(type, pixel, viewport->mapToGlobal(pixel), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, QPointF(-600, -30), Qt::LeftButton);  // on the ruler strip
  send(QEvent::MouseMove, QPointF(-300, -30), Qt::LeftButton);
  send(QEvent::MouseMove, QPointF(400, -30), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPointF(400, -30), Qt::NoButton);
  ASSERT_EQ(pageContent().size(), 1);
  EXPECT_EQ(pageContent()[0]->getType(), "line");
  QUndoStack* undo = CVelliqor::getWorkspace()->getCurrentDocument()->undoStack();
  // The press, both moves and the release together make one undo step, and placing the set square
  // adds none.
  EXPECT_EQ(undo->count(), 1);

  // The first handle is the close handle; its rectangle is in item coordinates, as send() expects.
  // The item must not be used once the release has closed it.
  const QPointF close = item->handles()[0]->getRect().center();
  send(QEvent::MouseButtonPress, close, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, close, Qt::NoButton);
  CHostTestKit::processEvents();
  EXPECT_TRUE(accessories()->activeAccessories().isEmpty());
  EXPECT_EQ(pageContent().size(), 1);  // the line stays on the page
  undo->undo();
  EXPECT_TRUE(pageContent().isEmpty());
}

}  // namespace
