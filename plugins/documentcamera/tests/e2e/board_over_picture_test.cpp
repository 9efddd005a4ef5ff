// The camera page as a user sees it: the whiteboard, the player and the simulated camera together on a
// virtual screen, driven with real pointer input and judged by full-screen captures, once on a plain
// X server and once with a compositing manager; and the pages that a capture makes.
#include <QImage>
#include <QRegularExpression>
#include <functional>

#include "camera_screen.h"

namespace {

using namespace camerascreen;

TEST_P(BoardOverPictureTest, PenOverTheLivePictureWritesOnThePageAndCaptureKeepsBoth) {
  openCameraPage();
  EXPECT_EQ(board->run("where window").section(' ', 5), compositor() ? "translucent" : "opaque");
  // The board stays above the player's full-screen window: its tool strip shows on the screen.
  const quint64 boardId = boardWindow();
  ASSERT_NE(boardId, 0u);
  EXPECT_TRUE(waitFor([&] { return stackPosition(boardId) >= 0 && stackPosition(boardId) < stackPosition(playerWindow()); }, 5000))
      << "board " << stackPosition(boardId) << ", player " << stackPosition(playerWindow());
  const QImage onScreen = screen->capture(shot("camera-page"));
  ASSERT_EQ(board->run("screenshot " + shot("board-alone")), "ok");
  const QImage alone(shot("board-alone"));
  ASSERT_FALSE(onScreen.isNull());
  EXPECT_GT(sameShare(onScreen, alone, toolStrip()), 0.9);

  // The pen, chosen on the tool strip, draws over the picture: the stroke is the page's.
  screen->click(toolStrip().topLeft() + QPoint(8, 8));
  ASSERT_TRUE(board->runUntil("page", QRegularExpression("^ZAMO OHC")).startsWith("ZAMO OHC"));
  const QRect window = board->locate("window");
  const QPoint middle = window.topLeft() + QPoint(window.width() / 2, window.height() / 2);
  screen->drag(middle - QPoint(120, 60), middle + QPoint(120, 60));
  EXPECT_EQ(board->runUntil("page", QRegularExpression("stroke")), "ZAMO OHC: image stroke");
  screen->capture(shot("pen-stroke"));

  // The bar's capture button copies picture and stroke onto a whiteboard page, which is shown.
  screen->click(board->locate("bar 0").center());
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard: image stroke");
  screen->capture(shot("captured"));
}

INSTANTIATE_TEST_SUITE_P(Screens, BoardOverPictureTest, ::testing::Values(Desktop::Plain, Desktop::Compositor),
                         desktopName);

// The pages a capture makes stay within reach, and undo keeps to the page that the user sees.
class CapturedPagesTest : public BoardOverPictureTest {
protected:
  Desktop desktop() const override { return Desktop::Plain; }
  void chooseTopic(int row) { screen->click(board->locate(QString("topic %1").arg(row)).center()); }
  void drawAcrossTheMiddle() {
    const QRect window = board->locate("window");
    const QPoint middle = window.topLeft() + QPoint(window.width() / 2, window.height() / 2);
    screen->drag(middle - QPoint(100, 40), middle + QPoint(100, 40));
  }
};

TEST_F(CapturedPagesTest, TheCapturedPageIsReachedAgainWithPageDownAndWithTheStripButton) {
  openCameraPage();
  screen->click(board->locate("bar 0").center());
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard: image");
  EXPECT_EQ(board->run("page-number"), "page 2 of 2");

  chooseTopic(1);
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^ZAMO OHC")), "ZAMO OHC: image");
  EXPECT_EQ(board->run("page-number"), "page 1 of 1");
  chooseTopic(0);
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard:");
  EXPECT_EQ(board->run("page-number"), "page 1 of 2");

  struct Way {
    const char* what;
    std::function<void()> go;
    const char* page;
    const char* number;
  };
  const Way ways[] = {
      {"Page Down", [&] { screen->input({"key", "Next"}); }, "whiteboard: image", "page 2 of 2"},
      {"Page Up", [&] { screen->input({"key", "Prior"}); }, "whiteboard:", "page 1 of 2"},
      {"the strip's next page", [&] { screen->click(board->locate("tool Next page").center()); }, "whiteboard: image",
       "page 2 of 2"},
      {"the strip's previous page", [&] { screen->click(board->locate("tool Previous page").center()); },
       "whiteboard:", "page 1 of 2"},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    w.go();
    EXPECT_EQ(board->runUntil("page-number", QRegularExpression(QRegularExpression::escape(w.number))), w.number);
    EXPECT_EQ(board->run("page"), w.page);
  }
  screen->capture(shot("first-page-again"));
}

TEST_F(CapturedPagesTest, UndoOnTheCameraPageLeavesTheWhiteboardsStroke) {
  screen->click(board->locate("tool pen").center());
  drawAcrossTheMiddle();
  ASSERT_EQ(board->runUntil("page", QRegularExpression("stroke")), "whiteboard: stroke");

  openCameraPage();
  screen->click(board->locate("tool pen").center());
  drawAcrossTheMiddle();
  ASSERT_EQ(board->runUntil("page", QRegularExpression("stroke")), "ZAMO OHC: image stroke");
  // The first undo takes the camera page's own stroke; the second finds nothing more on this page.
  screen->input({"key", "ctrl+z"});
  ASSERT_EQ(board->runUntil("page", QRegularExpression("image$")), "ZAMO OHC: image");
  screen->input({"key", "ctrl+z"});
  ASSERT_EQ(board->run("wait 500"), "ok");

  chooseTopic(0);
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard: stroke");
  screen->input({"key", "ctrl+z"});
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^whiteboard:$")), "whiteboard:");
}

}  // namespace
