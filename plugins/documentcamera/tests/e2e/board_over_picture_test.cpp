// The camera page as a user sees it: the whiteboard, the player and the simulated camera together on a
// virtual screen, driven with real pointer input and judged by full-screen captures and the window
// order, once on a plain X server and once with a compositing manager.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <memory>

#include "camera_screen.h"
#include "stacking_record.h"
#include "stopped_lock_holder.h"
#include "test_env.h"
#include "x_display.h"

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

TEST_F(CameraPageLifeTest, AKilledPlayerIsStartedAgainWhenThePageIsChosen) {
  openCameraPage();
  const int gone = killThePlayer();
  ASSERT_NE(gone, 0);

  screen->click(topicRow(0));
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard:");
  screen->click(topicRow(1));
  EXPECT_EQ(board->runUntil("page", QRegularExpression("^ZAMO OHC")), "ZAMO OHC: image");
  ASSERT_TRUE(anotherPlayerRuns(gone));
  // Live again: the picture changes from one capture to the next.
  EXPECT_LT(unchangedShareOfThePage(), 0.99);
}

TEST_F(CameraPageLifeTest, AKilledPlayerComesBackWhenTheShownPageIsChosenAgain) {
  openCameraPage();
  const int gone = killThePlayer();
  ASSERT_NE(gone, 0);

  screen->click(topicRow(1));
  ASSERT_TRUE(anotherPlayerRuns(gone));
  EXPECT_EQ(board->run("page"), "ZAMO OHC: image");
  EXPECT_LT(unchangedShareOfThePage(), 0.99);
}

TEST_F(CameraPageLifeTest, APageThatCannotOpenSaysSoAndTheWhiteboardStays) {
  openCameraPage();
  screen->click(topicRow(0));
  ASSERT_EQ(board->runUntil("page", QRegularExpression("^whiteboard")), "whiteboard:");
  camera->unplug();

  screen->click(topicRow(1));
  EXPECT_EQ(board->runUntil("box", QRegularExpression(".")),
            "Dravelin Software: Cannot open zamo device. Please make sure it is connected.");
  screen->capture(shot("cannot-open"));
  EXPECT_EQ(board->run("dialog accept"), "ok");
  EXPECT_EQ(board->run("page"), "whiteboard:");
  // The log names the reason: the player's own message.
  EXPECT_TRUE(board->errors().contains(
      QRegularExpression("Cannot open the camera page: .*\\(VD005\\)", QRegularExpression::DotMatchesEverythingOption)));
}

TEST_F(CameraPageLifeTest, OneClickOnATopicsRowShowsThatPage) {
  openCameraPage();
  const struct {
    int row;
    const char* page;
  } rows[] = {{0, "whiteboard:"}, {1, "ZAMO OHC: image"}, {0, "whiteboard:"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.page);
    screen->click(topicRow(r.row));
    EXPECT_EQ(board->runUntil("page", QRegularExpression("^" + QRegularExpression::escape(r.page) + "$")), r.page);
  }
}

TEST_F(CameraPageLifeTest, UninstallingWithTheOpenPageClosesItAndThePlayer) {
  openCameraPage();
  ASSERT_EQ(runningPlayers().size(), 1);
  EXPECT_EQ(board->run(QString("uninstall ") + kPluginId, 30000), "ok");
  EXPECT_EQ(board->run("page"), "whiteboard:");
  EXPECT_TRUE(waitFor([] { return runningPlayers().isEmpty(); }, 15000));
}

// What the programs keep in the runtime folder; not the folder locks, nor the simulated camera's devices.
QStringList runtimeObjects() {
  QStringList objects;
  const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  for (const QString& name : QDir(qgetenv("ZAMO_RUNTIME_DIR")).entryList(all))
    if (!name.startsWith(".lock.") && name != "devices") objects.append(name);
  return objects;
}

TEST_F(CameraPageLifeTest, NothingOfAKilledPlayerStaysOnceTheHostHasQuit) {
  openCameraPage();
  ASSERT_FALSE(runtimeObjects().isEmpty());
  ASSERT_NE(killThePlayer(), 0);
  EXPECT_EQ(board->quit(), 0) << board->errors().toStdString();
  EXPECT_EQ(runtimeObjects().join(' ').toStdString(), "");
}

// The host quits right after a press started a new player, before that player answers: it is closed
// with the host instead of coming up alone with the camera.
TEST_F(CameraPageLifeTest, APlayerStartedJustBeforeTheHostQuitsEndsWithIt) {
  openCameraPage();
  const QPoint pause = board->locate("bar 1").center();
  const int gone = killThePlayer();
  ASSERT_NE(gone, 0);
  screen->click(pause);
  ASSERT_TRUE(anotherPlayerRuns(gone));
  EXPECT_EQ(board->quit(), 0) << board->errors().toStdString();
  EXPECT_TRUE(waitFor([&] { return runningPlayers().isEmpty(); }, 10000)) << "a player runs on without the host";
}

// A host that dies leaves nobody to close its player: the player, full screen without a frame, ends
// by itself instead of covering the desktop.
TEST_F(CameraPageLifeTest, APlayerWhoseHostDiedEnds) {
  openCameraPage();
  ASSERT_EQ(runningPlayers().size(), 1);
  board->kill();
  EXPECT_TRUE(waitFor([&] { return runningPlayers().isEmpty(); }, 10000)) << "the player runs on without its host";
}

// A program stopped while it holds a kind's folder lock keeps neither the host nor the player from
// starting: what needs the lock fails after a bounded wait and says which lock kept it; once the
// program goes on, the camera page plays.
TEST_F(CameraPageLifeTest, AStoppedHolderOfAFolderLockStopsNeitherTheHostNorThePlayer) {
  for (const char* kind : {"sec", "mtx", "wnd"}) {
    SCOPED_TRACE(kind);
    board.reset();
    for (int pid : runningPlayers()) ::kill(pid, SIGKILL);
    // An entry of the kind gives the host's clean-up at its start work under that lock.
    QFile leftover(QString("%1/%2.left").arg(QString(qgetenv("ZAMO_RUNTIME_DIR")), kind));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    testenv::StoppedLockHolder holder(kind);
    ASSERT_TRUE(holder.stopped());

    QElapsedTimer clock;
    clock.start();
    board = std::make_unique<Whiteboard>(screen->name(), plugins());
    EXPECT_EQ(board->run("page", 15000), "whiteboard:");
    EXPECT_LT(clock.elapsed(), 15000);

    // The player as the plug-in starts it: it names the lock within a few bounded waits and either
    // ends or goes on without what it could not make.
    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", screen->name());
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    player.setProcessEnvironment(env);
    player.start(plugins() + "/" + kPackage + "/player/ZamoPlayer", QStringList());
    ASSERT_TRUE(player.waitForStarted(10000));
    QString log;
    const QString named = QString("the lock %1/.lock.%2 stayed taken").arg(QString(qgetenv("ZAMO_RUNTIME_DIR")), kind);
    EXPECT_TRUE(waitFor(
        [&] {
          player.waitForReadyRead(100);
          return (log += player.readAllStandardError()).contains(named);
        },
        15000))
        << log.toStdString();
    stop(player);

    ASSERT_TRUE(holder.resume());
    openCameraPage();
    EXPECT_LT(unchangedShareOfThePage(), 0.99);
  }
}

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
  // The bar's button as the screen shows it.
  QImage look(const QRect& button) { return screen->capture(shot("bar")).copy(button); }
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
  // The stopped look of the button, from the user's own pause; then playing again.
  clickAndMoveAway();
  ASSERT_TRUE(waitFor([&] { return !same(look(playPause), playing); }, 10000));
  const QImage stopped = look(playPause);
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
