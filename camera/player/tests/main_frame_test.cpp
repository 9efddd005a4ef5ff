/*
 * Drives the player's main frame through its commands, window messages and page requests, and
 * checks the state of the view and the logic behind it. The fixture makes the view, initialises
 * the root manager and starts the logic before each test. Some effects arrive only through the
 * message queue, so those tests pump messages until the result shows. The about dialog is tested
 * apart from the fixture, with an application of its own.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "about_dialog.h"
#include "memo_logic.h"
#include "player_fixture.h"
#include "player_protocol.h"
#include "pump_messages.h"
#include "wire.h"

using namespace memo;
using namespace playertest;

namespace {

class MainFrameTest : public PlayerFixture {
protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    view = makeView();
    RootManager::instance().init();
    logic = RootManager::instance().logic();
    ASSERT_EQ(logic->start(), 0);
  }
  // Hands the action straight to the logic, without a sender, and drops the reply: these tests
  // look at the effects instead.
  void act(std::int16_t code) {
    std::vector<char> reply;
    logic->onRequest(actionMessage(code), reply, 1024);
  }
  MovieView* view = nullptr;
  MemoLogic* logic = nullptr;
};

TEST_F(MainFrameTest, PlayPauseCommandFollowsTheViewState) {
  frame()->playPauseCommand();  // closed: nothing
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
  EXPECT_TRUE(recorder.events.empty());
  frame()->openCommand();
  EXPECT_EQ(view->getState(), PLAYER_STATE_PLAYING);
  frame()->playPauseCommand();
  EXPECT_EQ(view->getState(), PLAYER_STATE_PAUSED);
  frame()->playPauseCommand();
  EXPECT_EQ(view->getState(), PLAYER_STATE_PLAYING);
  frame()->stopCommand();
  EXPECT_EQ(view->getState(), PLAYER_STATE_STOPPED);
  frame()->playPauseCommand();
  EXPECT_EQ(view->getState(), PLAYER_STATE_PLAYING);
}

TEST_F(MainFrameTest, EndSessionStopsTheReceiverOnlyWhenTheSessionEnds) {
  frame()->windowProc(WM_ENDSESSION, 0, 0);
  EXPECT_TRUE(logic->isStarted());
  // Windows sends this message with wParam 0 when the session goes on after all, so only the
  // non-zero one may stop the receiver.
  frame()->windowProc(WM_ENDSESSION, 1, 0);
  EXPECT_FALSE(logic->isStarted());
}

TEST_F(MainFrameTest, ShowHideAndCloseActions) {
  act(ACTION_SHOW_WINDOW);
  EXPECT_TRUE(frame()->isVisible());
  act(ACTION_HIDE_WINDOW);
  EXPECT_FALSE(frame()->isVisible());
  frame()->openCommand();
  act(ACTION_CLOSE_PLAYER);
  EXPECT_TRUE(logic->isStarted());  // the close arrives through the frame's queue
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return !logic->isStarted(); }));
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
}

TEST_F(MainFrameTest, RestoreRequestReachesAMinimisedFrame) {
  frame()->showMinimized();
  frame()->openCommand();
  ASSERT_TRUE(testenv::pumpMessagesUntil([&] { return !frame()->isMinimized(); }));
}

TEST_F(MainFrameTest, MessagesOfOthersPassToTheFrame) {
  // Messages that no delegator takes get the default handling: 0.
  EXPECT_EQ(frame()->windowProc(WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(view->getState(), PLAYER_STATE_CLOSED);
}

TEST_F(MainFrameTest, SaveDialogCancelledSavesNothing) {
  // saveCommand blocks in its dialog, so the rejection is queued beforehand and runs in the
  // dialog's own event loop.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  });
  EXPECT_EQ(frame()->saveCommand(), 0);
}

TEST(AboutDialog, TextsAndButton) {
  // QApplication keeps references to argc and argv, so they are declared before it and outlive it.
  int argc = 1;
  char name[] = "player_tests";
  char* argv[] = {name, nullptr};
  auto application = std::make_unique<QApplication>(argc, argv);
  {
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZamoPlayerのﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(dialog.findChild<QLabel*>("version")->text(), QStringLiteral("ZamoPlayer 8.11"));
    QPushButton* ok = dialog.findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTimer::singleShot(0, ok, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  }
  releaseOffscreenScreens();
}

}  // namespace
