// The shown camera page in trouble: its player killed or stopped, its camera pulled.
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <signal.h>

#include "camera_screen.h"

namespace {

using namespace camerascreen;

// The shown page when its player dies or its camera is pulled: the host goes on answering, the
// page comes back or says what is wrong. Without and with a window manager.
class ShownPageTroubleTest : public CameraPageLifeTest {
protected:
  Desktop desktop() const override { return GetParam(); }

  // How long the host takes to answer its script after the press.
  qint64 pressAndTimeTheAnswer(const QPoint& button) {
    QElapsedTimer sincePress;
    screen->click(button);
    sincePress.start();
    return board->run("wait 0", 10000) == "ok" ? sincePress.elapsed() : -1;
  }
  QString note() { return board->run("where text The camera is not connected."); }
  // The bar's button as the screen shows it; the last one taken stays in the test's folder.
  QImage look(const QRect& button) {
    const QImage shown = screen->capture(shot("bar")).copy(button);
    shown.save(shot("bar-button"));
    return shown;
  }
  static bool same(const QImage& a, const QImage& b) { return sameShare(a, b, a.rect()) > 0.98; }
  // The picture is live: the page changes between two captures, with no note over it in either.
  bool pictureIsLiveNow() { return note().isEmpty() && unchangedShareOfThePage() < 0.99 && note().isEmpty(); }
  bool pictureIsLive() { return waitFor([&] { return pictureIsLiveNow(); }, 30000); }
};

// Either way the page's own start carries the page through a frozen player: the press brings a new
// one, or tells once that the camera cannot be opened and shows the whiteboard.
TEST_P(ShownPageTroubleTest, PauseOnAKilledPlayerStartsANewOneAtOnce) {
  openCameraPage();
  const QPoint pause = board->locate("bar 1").center();
  const int gone = killThePlayer();
  ASSERT_NE(gone, 0);

  const qint64 answeredAfter = pressAndTimeTheAnswer(pause);
  EXPECT_GE(answeredAfter, 0);
  EXPECT_LT(answeredAfter, 2000);
  // Until the new player plays, the host keeps answering: each answer is timed.
  qint64 slowest = 0;
  const auto answersUntilItPlays = [&] {
    for (int i = 0; i < 10; ++i) {
      QElapsedTimer answer;
      answer.start();
      board->run("wait 0", 10000);
      slowest = qMax(slowest, answer.elapsed());
      QThread::msleep(100);
    }
    return pictureIsLiveNow();
  };
  EXPECT_TRUE(waitFor(answersUntilItPlays, 40000));
  EXPECT_LT(slowest, 2000);
  EXPECT_TRUE(anotherPlayerRuns(gone));
  EXPECT_EQ(board->run("page"), "ZAMO OHC: image");
  EXPECT_TRUE(pictureIsLive());
  screen->capture(shot("new-player"));
}

TEST_P(ShownPageTroubleTest, PauseOnAKilledPlayerWithThePulledCameraSaysSoOnceAndShowsTheWhiteboard) {
  openCameraPage();
  const QPoint pause = board->locate("bar 1").center();
  ASSERT_NE(killThePlayer(), 0);
  camera->unplug();

  const qint64 answeredAfter = pressAndTimeTheAnswer(pause);
  EXPECT_GE(answeredAfter, 0);
  EXPECT_LT(answeredAfter, 2000);
  EXPECT_EQ(board->runUntil("box", QRegularExpression(".")),
            "Dravelin Software: Cannot open zamo device. Please make sure it is connected.");
  screen->capture(shot("cannot-open-again"));
  EXPECT_EQ(board->run("page"), "whiteboard:");
  EXPECT_EQ(board->run("dialog accept"), "ok");
  // Once: no second box follows.
  EXPECT_EQ(board->run("wait 2000"), "ok");
  EXPECT_EQ(board->run("box"), "");
  EXPECT_EQ(board->run("page"), "whiteboard:");
}

TEST_P(ShownPageTroubleTest, APulledCameraIsToldAndTheReplugPlaysAgain) {
  openCameraPage();
  ASSERT_TRUE(pictureIsLive());
  const QRect playPause = board->locate("bar 1");
  // Looks are taken with the pointer away from the bar: a button under the pointer shows its hover
  // and, after a while, its tooltip, and loses the hover when the bar is laid out anew.
  const QRect window = board->locate("window");
  const auto clickAndMoveAway = [&] {
    screen->click(playPause.center());
    screen->input({"mousemove", QString::number(window.left() + 20), QString::number(window.bottom() - 20)});
    ASSERT_EQ(board->run("wait 300"), "ok");  // the button has left its hover
  };
  screen->input({"mousemove", QString::number(window.left() + 20), QString::number(window.bottom() - 20)});
  ASSERT_EQ(board->run("wait 300"), "ok");
  const QImage playing = look(playPause);
  playing.save(shot("bar-button-playing"));
  // The stopped look of the button, from the user's own pause; then playing again.
  clickAndMoveAway();
  ASSERT_TRUE(waitFor([&] { return !same(look(playPause), playing); }, 10000));
  const QImage stopped = look(playPause);
  stopped.save(shot("bar-button-stopped"));
  clickAndMoveAway();
  ASSERT_TRUE(waitFor([&] { return same(look(playPause), playing); }, 10000));
  ASSERT_TRUE(pictureIsLive());

  camera->unplug();
  QElapsedTimer sinceUnplug;
  sinceUnplug.start();
  EXPECT_TRUE(waitFor([&] { return !note().isEmpty() && same(look(playPause), stopped); }, 10000));
  EXPECT_LT(sinceUnplug.elapsed(), 2000);
  screen->capture(shot("camera-pulled"));
  // The note speaks the user's language.
  ASSERT_EQ(board->run("language ja"), "ok");
  EXPECT_FALSE(board->runUntil("where text カメラが接続されていません。", QRegularExpression("\\d"), 5000).isEmpty());
  ASSERT_EQ(board->run("language en"), "ok");

  camera->plug();
  QElapsedTimer sincePlug;
  sincePlug.start();
  EXPECT_TRUE(pictureIsLive());
  EXPECT_LT(sincePlug.elapsed(), 10000) << "the picture comes back within seconds";
  EXPECT_TRUE(waitFor([&] { return same(look(playPause), playing); }, 10000));
  screen->capture(shot("camera-back"));
}

// A player held by a signal answers nothing: the host does not wait for it, says that no picture
// comes, and plays on once the player goes on.
TEST_P(ShownPageTroubleTest, AStoppedPlayerHoldsNeitherTheHostNorThePictureOnceItGoesOn) {
  openCameraPage();
  ASSERT_TRUE(pictureIsLive());
  const QList<int> players = runningPlayers();
  ASSERT_EQ(players.size(), 1);
  ASSERT_EQ(::kill(players[0], SIGSTOP), 0);
  struct GoesOnAtTheEnd {
    int pid;
    ~GoesOnAtTheEnd() { ::kill(pid, SIGCONT); }
  } goesOn{players[0]};

  for (const char* button : {"bar 1", "bar 2", "bar 1"}) {
    const qint64 answeredAfter = pressAndTimeTheAnswer(board->locate(button).center());
    EXPECT_GE(answeredAfter, 0) << button;
    EXPECT_LT(answeredAfter, 2000) << button;
  }
  EXPECT_FALSE(board->runUntil("where text The camera is not connected.", QRegularExpression("\\d"), 5000).isEmpty());
  screen->capture(shot("player-stopped"));
  EXPECT_EQ(board->run("page"), "ZAMO OHC: image");

  ASSERT_EQ(::kill(players[0], SIGCONT), 0);
  EXPECT_TRUE(pictureIsLive());
  EXPECT_EQ(runningPlayers(), players) << "the same player plays on";
}

INSTANTIATE_TEST_SUITE_P(Screens, ShownPageTroubleTest, ::testing::Values(Desktop::Plain, Desktop::WindowManager),
                         desktopName);

}  // namespace
