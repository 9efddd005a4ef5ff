// The window order of the camera page among the user's other programs, judged by every order the X
// server holds, on a plain X server, with a compositing manager, a window manager, and both.
#include <QRegularExpression>
#include <QThread>

#include "camera_screen.h"
#include "stacking_record.h"
#include "x_display.h"

namespace {

using namespace camerascreen;

// The camera page among the user's other programs: chosen with a click on the device strip, it comes
// up under the board; the board then stays directly above the picture and nowhere else, and the
// keys stay with the board until the user gives them to another program.
class WindowOrderTest : public BoardOverPictureTest {
protected:
  quint64 pictureWindow() {
    const QList<quint64> windows = screen->shownWindowsOf("ZamoPlayer");
    return windows.isEmpty() ? 0 : windows.first();
  }
  // Clicks the camera's entry on the strip of external devices (the host's GUI thread then waits for
  // the player); true once the page is shown and the player's window is up.
  bool chooseTheCameraPage() {
    screen->click(board->locate("tool zamo.open").center());
    return board->runUntil("page", QRegularExpression("^ZAMO OHC")) == "ZAMO OHC: image" &&
           waitFor([this] { return pictureWindow() != 0; }, 20000);
  }
  // The board is above the picture and the picture directly under it, as far as programs go: nothing
  // of another program in between.
  bool boardDirectlyAbovePicture(quint64 boardId, quint64 other) {
    const quint64 picture = pictureWindow();
    return picture && screen->isAbove(boardId, picture) && !(screen->isAbove(other, picture) && screen->isAbove(boardId, other));
  }
};

TEST_P(WindowOrderTest, ThePlayersWindowNeverCoversTheBoardWhileThePageOpens) {
  const quint64 boardId = boardWindow();
  ASSERT_NE(boardId, 0u);
  // Every order the server holds, not looks now and then: a window manager's restacking lasts moments.
  xtest::StackingRecord record(screen->name().toUtf8().constData());
  ASSERT_TRUE(record.ready());
  const bool shown = chooseTheCameraPage();
  // The page plays: a while more, for the player is brought to the front once it plays.
  QThread::msleep(1500);
  ASSERT_TRUE(shown) << board->errors().toStdString();
  xtest::VirtualDisplay& display = screen->display();
  const xtest::StackingRecord::Count orders = record.count(display.topLevelOf(static_cast<xcb_window_t>(pictureWindow())),
                                                           display.topLevelOf(static_cast<xcb_window_t>(boardId)));
  EXPECT_GT(orders.bothShown, 0);
  EXPECT_EQ(orders.aAbove, 0) << "of " << orders.bothShown << " orders with both shown";
  screen->capture(shot("opened"));
}

TEST_P(WindowOrderTest, RightAfterThePageOpensTheKeysWorkOnTheBoard) {
  ASSERT_TRUE(chooseTheCameraPage());
  screen->input({"key", "ctrl+w"});
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^whiteboard"), 10000), "whiteboard:");
}

TEST_P(WindowOrderTest, AnotherProgramBroughtToTheFrontStaysThereAndGetsTheKeys) {
  xtest::WindowProgram other(screen->display(), "other", 760, 60, 400, 300, xtest::Reports::Keys);
  ASSERT_TRUE(other.ready());
  const quint64 boardId = boardWindow();
  xtest::StackingRecord record(screen->name().toUtf8().constData());
  ASSERT_TRUE(record.ready());
  ASSERT_TRUE(chooseTheCameraPage());
  // Choosing the page brings board and picture before the other program.
  EXPECT_TRUE(waitFor([&] { return screen->isAbove(boardId, other.native()); }, 5000));
  EXPECT_TRUE(waitFor([&] { return boardDirectlyAbovePicture(boardId, other.native()); }, 5000));

  const QString otherId = QString::number(other.native());
  const QString boardText = QString::number(boardId);
  struct Way {
    const char* what;
    QStringList toOther;  // xdotool commands, one list each
    bool needsWindowManager;
  };
  const Way ways[] = {
      {"raise and focus", {"windowraise " + otherId, "windowfocus --sync " + otherId}, false},
      {"activate", {"windowactivate --sync " + otherId}, true},
      {"Alt+Tab", {"key alt+Tab"}, true},
  };
  for (const Way& way : ways) {
    if (way.needsWindowManager != withWindowManager(desktop())) continue;
    SCOPED_TRACE(way.what);
    for (const QString& command : way.toOther) screen->input(command.split(' '));
    // It stays in front: the host does not put itself back above it.
    ASSERT_TRUE(waitFor([&] { return screen->isAbove(other.native(), boardId); }, 5000));
    QThread::msleep(1000);
    EXPECT_TRUE(screen->isAbove(other.native(), boardId));
    EXPECT_TRUE(screen->isAbove(other.native(), pictureWindow()));
    screen->capture(shot(QString("other-in-front-%1").arg(&way - ways)));
    screen->input({"type", "--delay", "50", "ok"});
    EXPECT_EQ(other.nextReport(), "key o");
    EXPECT_EQ(other.nextReport(), "key k");

    // Back to the host: its board is above the picture again, and the picture directly beneath it.
    if (withWindowManager(desktop()))
      screen->input({"windowactivate", "--sync", boardText});
    else
      screen->input({"windowraise", boardText});
    EXPECT_TRUE(waitFor([&] { return screen->isAbove(boardId, other.native()); }, 5000));
    EXPECT_TRUE(waitFor([&] { return boardDirectlyAbovePicture(boardId, other.native()); }, 5000));
    EXPECT_EQ(board->run("page"), "ZAMO OHC: image");
  }
  // Nor did the picture show over the board at any moment, as the host came back.
  xtest::VirtualDisplay& display = screen->display();
  EXPECT_EQ(record.count(display.topLevelOf(static_cast<xcb_window_t>(pictureWindow())),
                         display.topLevelOf(static_cast<xcb_window_t>(boardId))).aAbove,
            0);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOrderTest,
                         ::testing::Values(Desktop::Plain, Desktop::Compositor, Desktop::WindowManager,
                                           Desktop::WindowManagerAndCompositor),
                         desktopName);

}  // namespace
