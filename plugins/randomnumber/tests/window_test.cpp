// The slot machine window: layout, buttons, lever, moving, closing, hover, showing and hiding.
#include <QDesktopWidget>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QToolTip>

#include "errorbox.h"
#include "windowfixture.h"

namespace {

TEST_F(WindowTest, CoversTheDesktopAndShowsOnlyTheMachine) {
  CRandGene& w = makeWindow(3);
  const QSize desktop = QApplication::desktop()->size();
  EXPECT_EQ(w.geometry(), QRect(QPoint(0, 0), desktop));
  EXPECT_EQ(w.origin(), QPoint(desktop.width() / 2, desktop.height() / 2));
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_NE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(w.hasMouseTracking());
  EXPECT_EQ(w.windowTitle(), "RandomNumber");
  EXPECT_EQ(w.mask(), QRegion(w.casePolygon(), Qt::OddEvenFill));
  EXPECT_EQ(w.closeRect(), QRect(w.origin() + QPoint(249, 112), QSize(52, 24)));
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(g_settingsDigit, 3);
}

TEST_F(WindowTest, ButtonsAddAndRemoveDrumsOnTheLeftWithinOneToSeven) {
  struct Case {
    int digits;
    bool increase;
    int expected;
    bool increaseGone, decreaseGone;
  };
  const Case cases[] = {
      {6, true, 7, true, false},
      {2, false, 1, false, true},
      {3, true, 4, false, false},
      {4, false, 3, false, false},
  };
  for (const Case& c : cases) {
    CRandGene& w = makeWindow(c.digits);
    const QPoint origin = w.origin();
    const QRect before = (c.increase ? w.increaseRect() : w.decreaseRect());
    const int rightEnd = w.casePolygon().boundingRect().right();
    press(before.center());
    release(before.center());
    EXPECT_EQ(w.digits(), c.expected) << c.digits;
    EXPECT_EQ(w.origin(), origin + QPoint(c.increase ? -100 : 100, 0)) << c.digits;
    EXPECT_EQ(w.casePolygon().boundingRect().right(), rightEnd) << c.digits;
    EXPECT_EQ(w.increaseRect().isNull(), c.increaseGone) << c.digits;
    EXPECT_EQ(w.decreaseRect().isNull(), c.decreaseGone) << c.digits;
    EXPECT_EQ(shown().size(), c.expected);
  }
  // At the limits a press where the missing button would be changes nothing.
  CRandGene& full = makeWindow(7);
  press(full.increasePolygon().boundingRect().center());
  EXPECT_EQ(full.digits(), 7);
  CRandGene& single = makeWindow(1);
  release(QPoint());
  press(single.decreasePolygon().boundingRect().center() + QPoint(5, 0));
  EXPECT_EQ(single.digits(), 1);
}

TEST_F(WindowTest, CoinTrayIsTestedFirstAndClosesOnlyOnReleaseOverIt) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  const QPoint origin = w.origin();
  press(w.closeRect().center());
  EXPECT_TRUE(w.isClosing());
  EXPECT_FALSE(w.isDrumBusy());
  EXPECT_FALSE(w.isMoving());
  drag(w.closeRect().center() + QPoint(0, -60));  // ignored while closing
  EXPECT_EQ(w.origin(), origin);
  release(w.closeRect().center() + QPoint(0, -60));
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isClosing());

  closeFromCoinTray();
  EXPECT_EQ(block.getMovementType(), 0);  // the screen is free again
  EXPECT_EQ(block.getReservedStart(), 0);
}

TEST_F(WindowTest, LeverFollowsThePointerOnlyBetweenTenAndOneHundredTwentyDegrees) {
  CRandGene& w = makeWindow(3);
  press(armPoint());
  ASSERT_TRUE(w.isLeverGrabbed());
  struct Case {
    double pointer;
    int expected;  // the lever angle afterwards
  };
  const Case cases[] = {
      {45.5, 35}, {119.5, 109}, {130, 109}, {60.5, 50}, {5, 50}, {11.5, 1}, {-30, 1},
  };
  for (const Case& c : cases) {
    drag(atAngle(c.pointer));
    EXPECT_EQ(w.leverAngle(), c.expected) << c.pointer;
  }
  release(atAngle(0));
  EXPECT_FALSE(w.isLeverGrabbed());
  EXPECT_EQ(w.leverAngle(), 0);  // below 50: springs back
  EXPECT_FALSE(w.isDrumBusy());
}

TEST_F(WindowTest, LeverReleasedAtFiftyDegreesStartsASpin) {
  struct Case {
    double pointer;
    bool spins;
  };
  const Case cases[] = {{59.5, false}, {60.5, true}};  // lever angles 49 and 50
  for (const Case& c : cases) {
    CRandGene& w = makeWindow(3);
    press(armPoint());
    drag(atAngle(c.pointer));
    release(atAngle(c.pointer));
    EXPECT_EQ(w.isDrumBusy(), c.spins) << c.pointer;
    if (!c.spins) continue;
    EXPECT_EQ(w.leverAngle(), 40);
    EXPECT_EQ(w.tickCount(), 10);
    EXPECT_TRUE(w.isStopAllowed());
    // The lever swings back in four steps of 10.
    QList<int> angles;
    for (int i = 0; i < 8; ++i) {
      tick();
      angles.append(w.leverAngle());
    }
    EXPECT_EQ(angles, QList<int>({40, 30, 30, 20, 20, 10, 10, 0}));
  }
}

TEST_F(WindowTest, CaseDragsTheMachineAndTheFaceDoesSoOnlyDuringASpin) {
  CRandGene& w = makeWindow(3);
  const QPoint origin = w.origin();
  press(casePoint());
  EXPECT_TRUE(w.isMoving());
  drag(casePoint() + QPoint(30, 20));
  EXPECT_EQ(w.origin(), origin + QPoint(30, 20));
  EXPECT_EQ(w.mask().boundingRect().topLeft(), origin + QPoint(30, 20));
  release(casePoint() + QPoint(30, 20));
  EXPECT_FALSE(w.isMoving());

  press(facePoint());
  EXPECT_FALSE(w.isMoving());  // an idle face starts drags, not moves
  release(facePoint());
  press(hubPoint());
  release(hubPoint());
  ASSERT_TRUE(w.isDrumBusy());
  press(facePoint());
  EXPECT_TRUE(w.isMoving());
}

TEST_F(WindowTest, HoverNamesThePartUnderThePointer) {
  CRandGene& w = makeWindow(3);
  struct Case {
    QPoint point;
    const char* tip;  // null: no tooltip
    Qt::CursorShape cursor;
  };
  const Case cases[] = {
      {w.closeRect().center(), "Close Tool", Qt::PointingHandCursor},
      {hubPoint(), "Click Rotate", Qt::PointingHandCursor},
      {armPoint(), "Start Rotate", Qt::PointingHandCursor},
      {w.increaseRect().center(), "Increase Item", Qt::PointingHandCursor},
      {w.decreaseRect().center(), "Decrease Item", Qt::PointingHandCursor},
      {facePoint(), "Drag Digit", Qt::PointingHandCursor},
      {casePoint(), nullptr, Qt::ArrowCursor},
      {QPoint(5, 5), nullptr, Qt::ArrowCursor},
  };
  w.show();
  for (const Case& c : cases) {
    hover(c.point);
    // Qt hides a tooltip after its own delay; the shown text is what tells the parts apart.
    if (c.tip) {
      EXPECT_EQ(QToolTip::text(), c.tip);
    }
    EXPECT_EQ(w.cursor().shape(), c.cursor) << (c.tip ? c.tip : "none");
  }
}

TEST_F(WindowTest, HostDialogHidesTheMachineWhichComesBackAfterIt) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  ASSERT_TRUE(w.watchTimer()->isActive());
  EXPECT_EQ(w.watchTimer()->interval(), 300);
  press(hubPoint());
  release(hubPoint());
  tick(9);
  const QString digitsBefore = shown();
  const int position = w.drumPosition(0);

  QDialog dialog(&kit.mainWindow());
  activate(dialog);
  w.launchTimeout();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.isDrumBusy());                        // the spin stops where it is
  EXPECT_EQ(block.getMovementType(), CRandGene::kToolId);  // still holds the screen
  w.waitShowTimeout();
  EXPECT_FALSE(w.isVisible());  // the dialog is still active

  dialog.hide();
  QApplication::setActiveWindow(nullptr);
  w.waitShowTimeout();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.drumPosition(0), position);
  EXPECT_EQ(shown(), digitsBefore);
}

// The machine stays above other windows: an error box of its own (a settings file that cannot be
// written) counts as a dialog of the host, or the machine would come back over the box's button.
TEST_F(WindowTest, ErrorBoxHidesTheMachineLikeAHostDialog) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  bool hiddenWhileShown = false;
  bool staysHidden = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_TRUE(box);
    QApplication::setActiveWindow(box);
    w.launchTimeout();
    hiddenWhileShown = !w.isVisible();
    w.waitShowTimeout();
    staysHidden = !w.isVisible();
    box->close();
  });
  showErrorBox("error", "The settings could not be saved.");
  EXPECT_TRUE(hiddenWhileShown);
  EXPECT_TRUE(staysHidden);
  QApplication::setActiveWindow(nullptr);
  w.waitShowTimeout();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, AnotherToolAskingForTheScreenHidesTheMachineAndFreesTheBlock) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  w.launchTimeout();  // nobody asks: nothing happens
  EXPECT_TRUE(w.isVisible());
  block.setPreviousShow(2);
  w.launchTimeout();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.watchTimer()->isActive());
  EXPECT_EQ(block.getMovementType(), 0);
  EXPECT_EQ(block.getReservedStart(), 0);
  // The machine then waits for its next trigger, also when the other tool took the screen.
  block.setMovementType(2);
  w.waitShowTimeout();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, ClosedMachineLeavesTheBlockToTheToolsAfterIt) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  closeFromCoinTray();
  // A third tool took the screen and another one asks it for it: none of that is the machine's.
  block.setMovementType(3);
  block.setPreviousShow(2);
  for (int i = 0; i < 3; ++i) watchTick();
  EXPECT_EQ(block.getMovementType(), 3);
  EXPECT_EQ(block.getReservedStart(), 2);

  // Shown again by its trigger, it watches the block once more.
  block.setHideInfo();
  showHoldingTheScreen(block);
  block.setPreviousShow(2);
  watchTick();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(block.getMovementType(), 0);
  EXPECT_EQ(block.getReservedStart(), 0);
}

TEST_F(WindowTest, ShowingAgainAfterACloseForgetsTheCoinTrayPress) {
  CRandGene& w = makeWindow(3);
  CSharedInfo block;
  showHoldingTheScreen(block);
  closeFromCoinTray();

  showHoldingTheScreen(block);
  EXPECT_FALSE(w.isClosing());
  // A host dialog hides it without losing the screen...
  QDialog dialog(&kit.mainWindow());
  activate(dialog);
  w.launchTimeout();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(block.getMovementType(), CRandGene::kToolId);
  dialog.hide();
  QApplication::setActiveWindow(nullptr);
  w.waitShowTimeout();
  ASSERT_TRUE(w.isVisible());
  // ...and the machine follows the pointer again.
  const QPoint origin = w.origin();
  press(casePoint());
  drag(casePoint() + QPoint(30, 20));
  EXPECT_EQ(w.origin(), origin + QPoint(30, 20));
}

TEST_F(WindowTest, DestroyedWhileHoldingTheScreenGivesItUp) {
  makeWindow(3);
  CSharedInfo block;
  block.setMovementType(CRandGene::kToolId);
  window->show();
  window.reset();
  EXPECT_EQ(block.getMovementType(), 0);
  block.setMovementType(2);  // another tool's hold is not touched
  makeWindow(3);
  window.reset();
  EXPECT_EQ(block.getMovementType(), 2);
}

TEST_F(WindowTest, PendingDrumCountIsTakenAtShow) {
  CRandGene& w = makeWindow(3);
  press(w.increaseRect().center());  // the user's own change
  release(w.increaseRect().center());
  ASSERT_EQ(w.digits(), 4);
  w.show();
  EXPECT_EQ(w.digits(), 4);  // nothing pending
  w.hide();
  g_settingsDigit = 2;
  g_bUpdateValue = true;
  w.show();
  EXPECT_EQ(w.digits(), 2);
  EXPECT_FALSE(g_bUpdateValue);
  EXPECT_EQ(w.mask(), QRegion(w.casePolygon(), Qt::OddEvenFill));
}

}  // namespace
