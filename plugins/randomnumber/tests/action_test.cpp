// The menu entry: taking turns on the screen with other drawing tools and showing the slot machine.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeLine>

#include "rndnumaction.h"
#include "settingswnd.h"
#include "velliqor/controlsignalsource.h"
#include "windowfixture.h"

namespace {

void closeByTheCoinTray(CRandGene* machine) {
  const QPoint tray = machine->closeRect().center();
  QMouseEvent press(QEvent::MouseButtonPress, tray, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(machine, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, tray, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(machine, &release);
  ASSERT_FALSE(machine->isVisible());
}

class ActionTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    writeFile(settingsFile(), "<xml><settings><digit>4</digit></settings></xml>");
  }
  CRndNumAction& action() {
    if (!action_) action_ = std::make_unique<CRndNumAction>(nullptr);
    return *action_;
  }
  CSharedInfo block;  // another tool's view of the block
  std::unique_ptr<CRndNumAction> action_;
};

TEST_F(ActionTest, FreeScreenIsTakenAndTheMachineShownWithTheConfiguredDrums) {
  EXPECT_EQ(action().window(), nullptr);  // made at the first trigger
  action().exec(false);
  ASSERT_TRUE(action().window());
  EXPECT_TRUE(action().window()->isVisible());
  EXPECT_EQ(action().window()->digits(), 4);
  EXPECT_EQ(block.getMovementType(), CRandGene::kToolId);

  // Triggered again while shown: nothing changes.
  CRandGene* shownWindow = action().window();
  action().exec(false);
  EXPECT_EQ(action().window(), shownWindow);
  EXPECT_EQ(block.getReservedStart(), 0);
  EXPECT_FALSE(action().waitTimer()->isActive());
}

TEST_F(ActionTest, ScreenHeldByAnotherToolIsAskedForAndTakenOnceFree) {
  block.setMovementType(2);
  action().exec(false);
  EXPECT_EQ(block.getReservedStart(), CRandGene::kToolId);
  EXPECT_EQ(action().window(), nullptr);
  QTimer* poll = action().waitTimer();
  EXPECT_TRUE(poll->isActive());
  EXPECT_TRUE(poll->isSingleShot());
  EXPECT_EQ(poll->interval(), 100);

  action().timeout();  // still held: poll again
  EXPECT_TRUE(poll->isActive());
  EXPECT_EQ(action().window(), nullptr);

  block.setHideInfo();  // the other tool gives the screen up
  action().timeout();
  ASSERT_TRUE(action().window());
  EXPECT_TRUE(action().window()->isVisible());
  EXPECT_EQ(block.getMovementType(), CRandGene::kToolId);
}

TEST_F(ActionTest, ClosedMachineComesBackWithTheNewlyConfiguredDrums) {
  action().exec(false);
  CRandGene* machine = action().window();
  ASSERT_TRUE(machine);
  // The user adds a drum on the machine, then closes it.
  window.reset();
  const QRect add = machine->increaseRect();
  QMouseEvent press(QEvent::MouseButtonPress, add.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(machine, &press);
  ASSERT_EQ(machine->digits(), 5);
  closeByTheCoinTray(machine);
  EXPECT_EQ(block.getMovementType(), 0);

  action().exec(false);  // each trigger resets to the configured count
  EXPECT_EQ(action().window(), machine);
  EXPECT_EQ(machine->digits(), 4);
  closeByTheCoinTray(machine);

  CSettingsWnd settings(nullptr);
  settings.spinBox()->setValue(2);
  settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  action().exec(false);
  EXPECT_EQ(action().window(), machine);
  EXPECT_TRUE(machine->isVisible());
  EXPECT_EQ(machine->digits(), 2);
}

// Nobody else has attached to the block here: the foreign one is made first.
TEST_F(WindowTest, ActionWithoutTheBlockShowsTheMachineAtEveryTrigger) {
  QSharedMemory foreign(QString::fromLatin1(CSharedInfo::kBlockName));
  ASSERT_TRUE(foreign.create(4));
  {
    ModalBoxCatcher boxes;
    CRndNumAction unblocked(nullptr);
    EXPECT_EQ(boxes.boxes.size(), 1);
    unblocked.exec(false);
    ASSERT_TRUE(unblocked.window());
    EXPECT_TRUE(unblocked.window()->isVisible());
    EXPECT_EQ(boxes.boxes.size(), 2);  // the window's accessor says so too
    closeByTheCoinTray(unblocked.window());
    unblocked.exec(false);
    EXPECT_TRUE(unblocked.window()->isVisible());
  }
}

}  // namespace
