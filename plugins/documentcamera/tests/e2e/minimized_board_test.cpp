// The camera page's picture goes with its board: a board that leaves the screen takes the player's
// full-screen picture along, so the user sees the desktop and not the camera; when the board comes
// back the picture is back directly beneath it, and the page plays on.
// With a window manager the board is minimized with its title bar's button. Without one nothing can
// minimize a window (a request to iconify goes unanswered), so there the board leaves the screen only
// when another program unmaps it, as xdotool does here, and comes back when it maps it again.
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include "camera_screen.h"
#include "stacking_record.h"
#include "x_display.h"

namespace {

using namespace camerascreen;

class MinimizedBoardTest : public CameraPageLifeTest {
protected:
  Desktop desktop() const override { return GetParam(); }

  // The desktop as the user left it: another program's window on the plain screen, taken before
  // the whiteboard starts.
  void SetUp() override {
    screen = std::make_unique<VirtualScreen>(desktop());
    ASSERT_FALSE(screen->name().isEmpty()) << "no virtual screen (Xvfb, openbox, xcompmgr)";
    other = std::make_unique<xtest::WindowProgram>(screen->display(), "other", 760, 60, 400, 300);
    ASSERT_TRUE(other->ready());
    QThread::msleep(500);  // drawn, and framed where a window manager runs
    desktopAlone = screen->capture(shot("desktop"));
    ASSERT_FALSE(desktopAlone.isNull());
    camera = &sim.plug(1);
    installPackage();
    board = std::make_unique<Whiteboard>(screen->name(), plugins());
  }
  void TearDown() override {
    CameraPageLifeTest::TearDown();
    other.reset();
  }

  bool pictureShown() { return !screen->shownWindowsOf("ZamoPlayer").isEmpty(); }
  quint64 pictureWindow() {
    const QList<quint64> windows = screen->shownWindowsOf("ZamoPlayer");
    return windows.isEmpty() ? 0 : windows.first();
  }
  // The screen shows the desktop as it was before the whiteboard came.
  bool desktopShows() { return sameShare(screen->capture(shot("away")), desktopAlone, desktopAlone.rect()) > 0.97; }

  // The minimize button in the title bar of the window manager's frame around the window: of the small
  // square buttons shown there (icon, minimize, maximize, close), the third from the right.
  QPoint minimizeButton(quint64 window) {
    const xcb_window_t frame = screen->display().topLevelOf(static_cast<xcb_window_t>(window));
    const auto tree = screen->display().run({"xwininfo", "-tree", "-id", std::to_string(frame)});
    const QRegularExpression line("^\\s+(0x[0-9a-f]+) .* (\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)$");
    QList<QRect> buttons;
    for (const QString& text : QString::fromStdString(tree.value_or("")).split('\n')) {
      const QRegularExpressionMatch m = line.match(text);
      if (!m.hasMatch()) continue;
      const QRect at(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
      if (at.width() == at.height() && at.width() >= 8 && at.width() <= 32 && screen->isViewable(m.captured(1).toULongLong(nullptr, 16)))
        buttons.append(at);
    }
    std::sort(buttons.begin(), buttons.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    return buttons.size() >= 3 ? buttons[buttons.size() - 3].center() : QPoint();
  }
  void sendBoardAway(quint64 boardId) {
    if (withWindowManager(desktop())) {
      const QPoint button = minimizeButton(boardId);
      ASSERT_FALSE(button.isNull()) << "no minimize button on the board's frame";
      screen->click(button);
    } else {
      screen->input({"windowunmap", QString::number(boardId)});
    }
  }
  // As the user brings it back: a task bar's or a pager's activation, or the program that unmapped it.
  void bringBoardBack(quint64 boardId) {
    screen->input({withWindowManager(desktop()) ? "windowactivate" : "windowmap", QString::number(boardId)});
  }
  // The board above the picture, and nothing of another program in between.
  bool boardDirectlyAbovePicture(quint64 boardId) {
    const quint64 picture = pictureWindow();
    return picture && screen->isAbove(boardId, picture) &&
           !(screen->isAbove(other->native(), picture) && screen->isAbove(boardId, other->native()));
  }

  std::unique_ptr<xtest::WindowProgram> other;
  QImage desktopAlone;
};

TEST_P(MinimizedBoardTest, TheBoardTakesItsPictureAlongAndBringsItBackBeneathItself) {
  openCameraPage();
  const quint64 boardId = boardWindow();
  ASSERT_NE(boardId, 0u);
  ASSERT_TRUE(waitFor([&] { return boardDirectlyAbovePicture(boardId); }, 5000));
  ASSERT_LT(unchangedShareOfThePage(), 0.99) << "the page plays";
  // Every order the server holds: the picture may never show over the board, even for a moment.
  xtest::StackingRecord record(screen->name().toUtf8().constData());
  ASSERT_TRUE(record.ready());

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    sendBoardAway(boardId);
    ASSERT_TRUE(waitFor([&] { return !screen->isViewable(boardId); }, 5000)) << "the board did not leave";
    EXPECT_TRUE(waitFor([&] { return !pictureShown(); }, 5000)) << "the picture stays without its board";
    EXPECT_TRUE(waitFor([&] { return desktopShows(); }, 5000)) << "the desktop does not show";
    screen->capture(shot(QString("minimized-%1").arg(round)));

    bringBoardBack(boardId);
    ASSERT_TRUE(waitFor([&] { return screen->isViewable(boardId); }, 5000)) << "the board did not come back";
    EXPECT_TRUE(waitFor([&] { return pictureShown(); }, 5000)) << "the picture did not come back";
    EXPECT_TRUE(waitFor([&] { return boardDirectlyAbovePicture(boardId); }, 5000));
    EXPECT_EQ(board->run("page"), "ZAMO OHC: image");
    EXPECT_LT(unchangedShareOfThePage(), 0.99) << "the page plays again";
    screen->capture(shot(QString("restored-%1").arg(round)));
  }
  xtest::VirtualDisplay& display = screen->display();
  const xtest::StackingRecord::Count orders = record.count(display.topLevelOf(static_cast<xcb_window_t>(pictureWindow())),
                                                           display.topLevelOf(static_cast<xcb_window_t>(boardId)));
  EXPECT_GT(orders.bothShown, 0);
  EXPECT_EQ(orders.aAbove, 0) << "of " << orders.bothShown << " orders with both shown";

  // The keys are the board's again: given by the window manager's activation or, where none runs, by
  // the program that mapped the board (nobody else gives keys there).
  if (!withWindowManager(desktop())) screen->input({"windowfocus", QString::number(boardId)});
  screen->input({"key", "ctrl+w"});
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^whiteboard"), 10000), "whiteboard:");
}

INSTANTIATE_TEST_SUITE_P(Screens, MinimizedBoardTest,
                         ::testing::Values(Desktop::Plain, Desktop::Compositor, Desktop::WindowManager,
                                           Desktop::WindowManagerAndCompositor),
                         desktopName);

}  // namespace
