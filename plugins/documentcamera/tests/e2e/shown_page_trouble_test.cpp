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
  // The bar's play/pause button as the screen shows it; the last one taken stays in the test's folder.
  QImage look() {
    const QImage shown = screen->capture(shot("bar")).copy(board->locate("bar 1"));
    shown.save(shot("bar-button"));
    return shown;
  }
  static bool same(const QImage& a, const QImage& b) { return sameShare(a, b, a.rect()) > 0.98; }
  // Waits until the button looks so; a look that never comes names the window order (the bar may
  // have gone under the board or the picture).
  ::testing::AssertionResult looksLike(const QImage& wanted, const char* name) {
    if (waitFor([&] { return same(look(), wanted); }, 10000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the play/pause button never looked " << name << " (bar-button.png, bar.png)"
                                         << "; the windows, top first:\n" << screen->windowOrder().toStdString();
  }
  // Looks are taken with the pointer away from the bar: a button under the pointer shows its hover
  // and, after a while, its tooltip, and loses the hover when the bar is laid out anew.
  void movePointerAway() {
    const QRect window = board->locate("window");
    screen->input({"mousemove", QString::number(window.left() + 20), QString::number(window.bottom() - 20)});
    ASSERT_EQ(board->run("wait 300"), "ok");  // the button has left its hover
  }
  void clickPlayPause() {
    screen->click(board->locate("bar 1").center());
    movePointerAway();
  }
  // The button's look while playing, then its look after the user's own pause (stopped).
  void takeTheLooks(QImage& playing, QImage& stopped) {
    movePointerAway();
    playing = look();
    playing.save(shot("bar-button-playing"));
    clickPlayPause();
    ASSERT_TRUE(waitFor([&] { return !same(look(), playing); }, 10000));
    stopped = look();
    stopped.save(shot("bar-button-stopped"));
  }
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
  QImage playing, stopped;
  ASSERT_NO_FATAL_FAILURE(takeTheLooks(playing, stopped));
  ASSERT_NO_FATAL_FAILURE(clickPlayPause());
  ASSERT_TRUE(looksLike(playing, "playing"));
  ASSERT_TRUE(pictureIsLive());

  camera->unplug();
  QElapsedTimer sinceUnplug;
  sinceUnplug.start();
  // The note and the bar's stopped look come in one step of the host; the time is the note's, which
  // the host answers at once (a look takes a capture of the whole screen).
  EXPECT_TRUE(waitFor([&] { return !note().isEmpty(); }, 10000));
  EXPECT_LT(sinceUnplug.elapsed(), 2000);
  EXPECT_TRUE(looksLike(stopped, "stopped"));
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
  EXPECT_TRUE(looksLike(playing, "playing"));
  screen->capture(shot("camera-back"));
}

// A play that cannot start the camera (pulled while the user had paused the page) is told as a
// pulled camera is: the note over the page and the bar's stopped look. Back in, the camera plays.
TEST_P(ShownPageTroubleTest, APlayThatFailsIsToldAndTheNextPlayPlays) {
  openCameraPage();
  ASSERT_TRUE(pictureIsLive());
  QImage playing, stopped;
  ASSERT_NO_FATAL_FAILURE(takeTheLooks(playing, stopped));
  ASSERT_TRUE(note().isEmpty()) << "a page the user paused expects no picture";
  camera->unplug();
  board->errors();  // what the host said before

  ASSERT_NO_FATAL_FAILURE(clickPlayPause());
  EXPECT_TRUE(waitFor([&] { return !note().isEmpty(); }, 10000));
  EXPECT_TRUE(looksLike(stopped, "stopped"));
  screen->capture(shot("play-failed"));
  QString log;
  EXPECT_TRUE(waitFor([&] { return (log += board->errors()).contains("The camera did not start playing"); }, 5000))
      << "the host heard that the play failed";

  camera->plug();
  EXPECT_TRUE(pictureIsLive());
  EXPECT_TRUE(looksLike(playing, "playing"));
  screen->capture(shot("playing-again"));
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
