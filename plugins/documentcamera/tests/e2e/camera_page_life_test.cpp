// The camera page through its player's life: a player killed, a page that cannot open, the package
// uninstalled, the host quitting or dying, a stopped holder of a folder lock.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "camera_screen.h"
#include "stopped_lock_holder.h"

namespace {

using namespace camerascreen;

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

}  // namespace
