#pragma once
// What the screen tests of the camera page share: a virtual screen of their own with the user's
// gestures, the whiteboard program driven through its script input, the built package installed
// into a plug-in folder of the test's own, and the player programs the test started.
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
#include "test_env.h"
#include "x_display.h"

namespace camerascreen {

const char kPackage[] = "jp.zaviravoror.zamotopicplugin-2.2";
const char kPluginId[] = "\\jp.zaviravoror.zamotopicplugin-2.2";

inline bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(100);
  }
  return true;
}

inline void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// What runs on the screen besides the programs under test.
enum class Desktop { Plain, Compositor, WindowManager, WindowManagerAndCompositor };

inline bool withCompositor(Desktop desktop) { return desktop == Desktop::Compositor || desktop == Desktop::WindowManagerAndCompositor; }
inline bool withWindowManager(Desktop desktop) {
  return desktop == Desktop::WindowManager || desktop == Desktop::WindowManagerAndCompositor;
}

inline std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) {
  const char* names[] = {"PlainX", "WithCompositor", "WithOpenbox", "WithOpenboxAndCompositor"};
  return names[static_cast<int>(info.param)];
}

inline void PrintTo(Desktop desktop, std::ostream* out) { *out << desktopName({desktop, 0}); }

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
  // The same as xwininfo lists it, for a failure message.
  QString windowOrder() const { return client({"xwininfo", "-root", "-children"}); }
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
// Its log, and that of the players it starts, goes to host.log in the test's folder (kept for a
// failed run with ZAMO_KEEP_TEST_DIR).
class Whiteboard {
public:
  Whiteboard(const QString& display, const QString& pluginFolder)
      : log_(QString::fromStdString(testenv::testDirectory()) + "/host.log") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZAMO_PLUGIN_DIR", pluginFolder);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A file never fills up as a pipe would, and the log of an earlier host of the test stays.
    process_.setStandardErrorFile(log_.fileName(), QIODevice::Append);
    log_.open(QIODevice::ReadWrite | QIODevice::Unbuffered);  // made here when new; only read
    log_.seek(log_.size());
    process_.start(QString::fromStdString(testenv::binPath("Velliqor")), {"--script", "-"});
    process_.waitForStarted(10000);
  }
  ~Whiteboard() {
    if (process_.state() != QProcess::NotRunning) {
      process_.write("quit\n");
      if (!process_.waitForFinished(20000)) stop(process_);
    }
  }
  // Gives a command without waiting for its answer (a later run skips it).
  void send(const QString& command) { process_.write((command + "\n").toUtf8()); }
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
  // What the host and its players logged since the last call.
  QString errors() { return QString::fromUtf8(log_.readAll()); }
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
  QFile log_;
  QProcess process_;
};

// Player programs started for this test (found by the test's own runtime folder).
inline QList<int> runningPlayers() {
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
inline double sameShare(const QImage& a, const QImage& b, const QRect& region) {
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

}  // namespace camerascreen
