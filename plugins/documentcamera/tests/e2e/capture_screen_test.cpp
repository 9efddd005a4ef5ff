// Capture pressed on the bar after the page's player was killed: like the other buttons it starts a
// new player, and the whiteboard's new page holds a fresh picture of the camera, not the last frame
// of the killed player.
#include <QImage>
#include <QRegularExpression>
#include <cstdint>

#include "camera_screen.h"
#include "camsim/frames.h"

namespace {

using namespace camerascreen;

class CaptureOnALostPlayerTest : public CameraPageLifeTest {
protected:
  // The frame counter that the simulated camera drew into the picture of the page shown; -1 when
  // the page has no picture or the counter cannot be read.
  qint64 counterOfThePagesPicture(const QString& name) {
    const QString file = shot(name);
    if (board->run("picture " + file) != "ok") return -1;
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB888);
    std::uint32_t counter = 0;
    const bool read = camsim::readCounter(picture.constBits(), picture.width(), picture.height(),
                                          static_cast<std::size_t>(picture.bytesPerLine()), &counter);
    return read ? static_cast<qint64>(counter) : -1;
  }
};

TEST_F(CaptureOnALostPlayerTest, CaptureStartsANewPlayerAndTakesAFreshPicture) {
  openCameraPage();
  ASSERT_TRUE(waitFor([&] { return counterOfThePagesPicture("live") > 0; }, 10000)) << "the page shows frames";
  const QPoint capture = board->locate("bar 0").center();
  const int gone = killThePlayer();
  ASSERT_NE(gone, 0);
  // The page keeps the last frame of the killed player.
  const qint64 last = counterOfThePagesPicture("last");
  ASSERT_GT(last, 0);

  screen->click(capture);
  EXPECT_TRUE(anotherPlayerRuns(gone));
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard: image")
      << board->errors().toStdString();
  EXPECT_GT(counterOfThePagesPicture("captured"), last) << "the frame counter moved";
  EXPECT_EQ(board->run("box"), "");
  screen->capture(shot("captured-after-kill"));
}

}  // namespace
