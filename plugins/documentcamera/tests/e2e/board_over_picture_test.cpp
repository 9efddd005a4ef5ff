// The camera page as a user sees it: the whiteboard, the player and the simulated camera together on a
// virtual screen, driven with real pointer input and judged by full-screen captures and the window
// order, once on a plain X server and once with a compositing manager.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <memory>

#include "camsim/simulator.h"
#include "stacking_record.h"
#include "stopped_lock_holder.h"
#include "test_env.h"
#include "x_display.h"

namespace {

const char kPackage[] = "jp.zaviravoror.zamotopicplugin-2.2";
const char kPluginId[] = "\\jp.zaviravoror.zamotopicplugin-2.2";

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(100);
  }
  return true;
}

void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// What runs on the screen besides the programs under test.
enum class Desktop { Plain, Compositor, WindowManager, WindowManagerAndCompositor };

bool withCompositor(Desktop desktop) { return desktop == Desktop::Compositor || desktop == Desktop::WindowManagerAndCompositor; }
bool withWindowManager(Desktop desktop) {
  return desktop == Desktop::WindowManager || desktop == Desktop::WindowManagerAndCompositor;
}

std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) {
  const char* names[] = {"PlainX", "WithCompositor", "WithOpenbox", "WithOpenboxAndCompositor"};
  return names[static_cast<int>(info.param)];
}

void PrintTo(Desktop desktop, std::ostream* out) { *out << desktopName({desktop, 0}); }

// A virtual screen of its own, with a window manager or a compositing manager when asked, and the
// user's gestures on it.
class VirtualScreen {
public:
  explicit VirtualScreen(Desktop desktop) : display_(1280, 800) {
    if (display_.ready() && (!withWindowManager(desktop) || display_.startWindowManager()) &&
        (!withCompositor(desktop) || display_.startCompositor()))
      name_ = QString::fromStdString(display_.name());
  }
  // ":<n>"; empty when the server (or the manager asked for) did not come up.
  QString name() const { return name_; }

  QImage capture(const QString& file) const {
    client({"import", "-window", "root", file});
    return QImage(file);
  }
  // xdotool with these arguments, on this screen.
  void input(const QStringList& arguments) const { client(QStringList{"xdotool"} + arguments); }
  void click(const QPoint& at, int count = 1) const {
    input({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    input({"click", "--repeat", QString::number(count), "--delay", "80", "1"});
  }
  void drag(const QPoint& from, const QPoint& to) const {
    input({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
      QThread::msleep(50);
      const QPoint at = from + (to - from) * step / 4;
      input({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    QThread::msleep(100);
    input({"mouseup", "1"});
  }
  // The root's children, top first: id and the rest of xwininfo's line.
  // tree: every window below the root too (a window manager's frames hold the programs' windows).
  QList<QPair<quint64, QString>> windowsTopFirst(bool tree = false) const {
    QList<QPair<quint64, QString>> windows;
    const QRegularExpression line("^\\s+(0x[0-9a-f]+) (.*)$");
    for (const QString& text : client({"xwininfo", "-root", tree ? "-tree" : "-children"}).split('\n')) {
      const QRegularExpressionMatch match = line.match(text);
      if (match.hasMatch()) windows.append({match.captured(1).toULongLong(nullptr, 16), match.captured(2)});
    }
    return windows;
  }
  bool isViewable(quint64 window) { return display_.viewable(static_cast<xcb_window_t>(window)); }
  // Whether a's top-level (its window manager's frame, or itself) stands above b's.
  bool isAbove(quint64 a, quint64 b) {
    return display_.isAbove(static_cast<xcb_window_t>(a), static_cast<xcb_window_t>(b));
  }
  // The shown windows of a program, found by its class name.
  QList<quint64> shownWindowsOf(const QString& className) {
    QList<quint64> windows;
    for (const QString& id : client({"xdotool", "search", "--classname", "^" + className + "$"}).split('\n')) {
      if (!id.trimmed().isEmpty() && isViewable(id.toULongLong())) windows.append(id.toULongLong());
    }
    return windows;
  }
  xtest::VirtualDisplay& display() { return display_; }

private:
  QString client(const QStringList& arguments) const {
    std::vector<std::string> argv;
    for (const QString& argument : arguments) argv.push_back(argument.toStdString());
    return QString::fromStdString(display_.run(argv).value_or(std::string()));
  }

  xtest::VirtualDisplay display_;
  QString name_;
};

// The whiteboard program, driven through its script input as a person drives it through the screen.
class Whiteboard {
public:
  Whiteboard(const QString& display, const QString& pluginFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZAMO_PLUGIN_DIR", pluginFolder);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QString::fromStdString(testenv::binPath("Velliqor")), {"--script", "-"});
    process_.waitForStarted(10000);
  }
  ~Whiteboard() {
    if (process_.state() != QProcess::NotRunning) {
      process_.write("quit\n");
      if (!process_.waitForFinished(20000)) stop(process_);
    }
  }
  // Runs one command; its answer line ("<command> <answer>") without the command, or "ok" for a
  // command that answers nothing; empty when it failed or did not end within timeoutMs.
  QString run(const QString& command, int timeoutMs = 60000) {
    process_.write((command + "\n").toUtf8());
    QElapsedTimer timer;
    timer.start();
    QString answer = "ok";
    while (timer.elapsed() < timeoutMs) {
      while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line == "ok " + command) return answer;
        if (line == "FAILED " + command) return QString();
        if (line.startsWith(command + " ")) answer = line.mid(command.size() + 1);
      }
      process_.waitForReadyRead(100);
    }
    return QString();
  }
  // Asks until the answer matches (the host keeps its own pace); the last answer.
  QString runUntil(const QString& command, const QRegularExpression& wanted, int timeoutMs = 30000) {
    QString answer;
    waitFor([&] { return (answer = run(command)).contains(wanted); }, timeoutMs);
    return answer;
  }
  QRect locate(const QString& what) {
    const QStringList fields = run("where " + what).split(' ');
    return fields.size() >= 4 ? QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt()) : QRect();
  }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
  // Ends it as a crash would.
  void kill() {
    process_.kill();
    process_.waitForFinished(10000);
  }
  // Quits as the user does; the exit code, or -1 when it did not end within the time.
  int quit() {
    process_.write("quit\n");
    if (!process_.waitForFinished(20000)) return -1;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
  }

private:
  QProcess process_;
};

// Player programs started for this test (found by the test's own runtime folder).
QList<int> runningPlayers() {
  QList<int> players;
  const QByteArray runtime = "ZAMO_RUNTIME_DIR=" + qgetenv("ZAMO_RUNTIME_DIR");
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number || QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().section('/', -1) != "ZamoPlayer") continue;
    QFile environ(QString("/proc/%1/environ").arg(pid));
    if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(runtime)) players.append(pid);
  }
  return players;
}

// Share of equal pixels of a region in two pictures.
double sameShare(const QImage& a, const QImage& b, const QRect& region) {
  int same = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) same += (a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF);
  }
  return region.isEmpty() ? 0.0 : double(same) / (region.width() * region.height());
}

class BoardOverPictureTest : public ::testing::TestWithParam<Desktop> {
protected:
  void SetUp() override {
    screen = std::make_unique<VirtualScreen>(desktop());
    ASSERT_FALSE(screen->name().isEmpty()) << "no virtual screen (Xvfb, openbox, xcompmgr)";
    camera = &sim.plug(1);
    installPackage();
    board = std::make_unique<Whiteboard>(screen->name(), plugins());
  }
  void TearDown() override {
    board.reset();
    for (int pid : runningPlayers()) ::kill(pid, SIGKILL);
  }
  virtual Desktop desktop() const { return GetParam(); }
  bool compositor() const { return withCompositor(desktop()); }

  QString folder() const { return QString::fromStdString(testenv::testDirectory()); }
  QString plugins() const { return folder() + "/plugins"; }
  // The built package, linked into a plug-in folder of the test's own.
  void installPackage() {
    const QString built = QString::fromStdString(testenv::libPath("../plugins/")) + kPackage;
    const QString package = plugins() + "/" + kPackage;
    QDir(package).removeRecursively();  // left by an earlier test of the same run
    ASSERT_TRUE(QDir().mkpath(package + "/player"));
    for (const char* file : {"libzamotopicplugin.so", "zamotopicplugin_en.qm", "zamotopicplugin_ja.qm",
                             "player/ZamoPlayer", "player/ZM_ZozivoravIvu.so"}) {
      ASSERT_TRUE(QFile::link(built + "/" + file, package + "/" + file)) << file;
    }
  }

  // Opens the camera page through the Insert action and waits until the player shows its window.
  void openCameraPage() {
    ASSERT_EQ(board->run("trigger zamo.open"), "ok") << board->errors().toStdString();
    ASSERT_EQ(board->run("page"), "ZAMO OHC: image");
    ASSERT_TRUE(waitFor([this] { return playerWindow() != 0 && screen->isViewable(playerWindow()); }, 20000));
  }
  quint64 boardWindow() { return board->run("where window").section(' ', 4, 4).toULongLong(); }
  quint64 playerWindow() const {
    for (const auto& window : screen->windowsTopFirst(true)) {
      if (window.second.contains("(\"ZamoPlayer\"") && !window.second.contains(" 1x1+")) return window.first;
    }
    return 0;
  }
  // Position in the window order, top first; -1 when not there.
  int stackPosition(quint64 window) const {
    const auto windows = screen->windowsTopFirst();
    for (int i = 0; i < windows.size(); ++i) {
      if (windows[i].first == window) return i;
    }
    return -1;
  }
  QString shot(const QString& name) const { return folder() + "/" + name + ".png"; }
  QRect toolStrip() { return board->locate("tool pen").united(board->locate("tool selection")); }

  std::unique_ptr<VirtualScreen> screen;
  camsim::Simulator sim;
  camsim::SimCamera* camera = nullptr;
  std::unique_ptr<Whiteboard> board;
};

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

class CameraPageLifeTest : public BoardOverPictureTest {
protected:
  Desktop desktop() const override { return Desktop::Plain; }
  QPoint topicRow(int row) { return board->locate(QString("topic %1").arg(row)).center(); }
  // Kills the page's player with SIGKILL and waits until it has gone; its process id.
  int killThePlayer() {
    const QList<int> players = runningPlayers();
    if (players.size() != 1) return 0;
    ::kill(players[0], SIGKILL);
    return waitFor([&] { return hasEnded(players[0]); }, 10000) ? players[0] : 0;
  }
  // Ended whole: its files, sockets and locks closed (a zombie at most), not only its program let go.
  // The main thread turns zombie before the other threads have ended, and they share its files: the
  // files close with the last thread, so the main thread must also be the only one left.
  static bool hasEnded(int pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray fields = stat.readAll();
    const int end = fields.lastIndexOf(')');
    const bool zombie = end < 0 || end + 2 >= fields.size() || fields[end + 2] == 'Z' || fields[end + 2] == 'X';
    return zombie && QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1;
  }
  bool anotherPlayerRuns(int gone) {
    return waitFor([&] { return runningPlayers().size() == 1 && runningPlayers()[0] != gone; }, 20000);
  }
  // Share of the page's window that stays the same between two captures 1.5 s apart.
  double unchangedShareOfThePage() {
    const QRect window = board->locate("window");
    const QImage before = screen->capture(shot("before"));
    QThread::msleep(1500);
    const QImage after = screen->capture(shot("after"));
    return sameShare(before, after, window);
  }
};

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
