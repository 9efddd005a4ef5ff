// The real host on a virtual X screen with the real handwriting plug-in and ink objects: text
// written by hand with the X pointer is recognised, offered beside the ink and, picked with the
// keyboard, replaces the ink.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "host_session.h"
#include "hostile_ink.h"
#include "ink_writing.h"
#include "ink/ink_objects.h"
#include "ink/installed_recognizers.h"
#include "penwriter.h"
#include "x_display.h"

namespace {

const char kPackage[] = "jp.zaviravoror.HandwritingRecognition-2.2";
const int kLongWaitMs = 90000;

using hoste2e::builtPath;
using hoste2e::copyFolder;

// An X server of its own, on the first free display; X clients run on it answer their output, or a
// null string when they failed.
class VirtualScreen {
public:
  bool isUp() const { return display_.ready(); }
  QString display() const { return QString::fromStdString(display_.name()); }
  QString run(const QString& program, const QStringList& arguments) const {
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments) argv.push_back(argument.toStdString());
    const std::optional<std::string> out = display_.run(argv);
    if (!out) return QString();
    const QString text = QString::fromStdString(*out);
    return text.isNull() ? QStringLiteral("") : text;  // never null on success
  }

private:
  xtest::VirtualDisplay display_{1280, 1024};
};

struct Writing {
  const char* name;
  const char* text;
  bool installedByScript;  // the ink objects registered as the run command does, not by the test
};

void PrintTo(const Writing& w, std::ostream* os) { *os << w.text; }

// The real host on its own screen with the handwriting plug-in, the ink objects and a Latin recognizer.
class HandwritingHost : public ::testing::Test {
protected:
  virtual bool installedByScript() const { return false; }
  void SetUp() override {
    ASSERT_TRUE(screen.isUp());
    // The ink objects and a Latin recognizer, in this test's private registry, which the host shares.
    if (installedByScript()) {
      QProcess install;
      install.start("bash", {builtPath("ZAMO_SOURCE_DIR", "scripts/install.sh"), builtPath("ZAMO_BIN_DIR", "..")});
      ASSERT_TRUE(install.waitForFinished(kLongWaitMs));
      ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    } else {
      ASSERT_EQ(ink::registerInkObjects(builtPath("ZAMO_LIB_DIR", "InkObjects.so").toStdString()), S_OK);
      ASSERT_TRUE(ink::installRecognizer({"Latin", {0x409}}));
    }
    ASSERT_TRUE(copyFolder(builtPath("ZAMO_BIN_DIR", QString("../plugins/") + kPackage),
                           dir.path() + "/plugins/" + kPackage));
  }

  void startHost(const QString& script) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", screen.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The board draws without OpenGL; a GL stack loaded and unloaded again only leaves false leak
    // reports behind.
    env.insert("QT_XCB_GL_INTEGRATION", "none");
    session.start(dir.path(), script, env);
  }
  QString awaitLine(const QString& start, int timeoutMs = kLongWaitMs) { return session.awaitLine({start}, timeoutMs); }
  void TearDown() override {
    session.end();
    ink::uninstallRecognizers();
    ink::unregisterInkObjects();
  }

  // The host's window on the screen and its top left corner.
  QString hostWindow(QPoint* origin) const {
    const QString window = screen.run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Dravelin Software$"})
                               .section('\n', 0, 0);
    const QString geometry = screen.run("xdotool", {"getwindowgeometry", "--shell", window});
    *origin = QPoint(QRegularExpression("X=(\\d+)").match(geometry).captured(1).toInt(),
                     QRegularExpression("Y=(\\d+)").match(geometry).captured(1).toInt());
    return window;
  }

  // One pointer gesture: press, move a few milliseconds apart through the points (window
  // coordinates), release.
  bool drag(const QString& window, const QVector<QPoint>& points) const {
    QStringList gesture = {"mousemove", "--window", window, QString::number(points[0].x()), QString::number(points[0].y()),
                           "mousedown", "1"};
    for (int i = 1; i < points.size(); ++i) {
      gesture << "sleep" << "0.006" << "mousemove" << "--window" << window << QString::number(points[i].x())
              << QString::number(points[i].y());
    }
    gesture << "mouseup" << "1" << "sleep" << "0.05";
    return !screen.run("xdotool", gesture).isNull();
  }

  QTemporaryDir dir;
  VirtualScreen screen;
  hoste2e::HostSession session;
  QProcess& host = session.host;
  QString& output = session.output;
};

class HandwritingEndToEnd : public HandwritingHost, public ::testing::WithParamInterface<Writing> {
protected:
  bool installedByScript() const override { return GetParam().installedByScript; }
};

// The handwriting pen's ink on the capture: blue, whatever the antialiasing did to its edge.
bool inkedNear(const QImage& capture, QPoint at) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (!capture.valid(p)) continue;
      const QColor c = capture.pixelColor(p);
      if (c.blue() > 120 && c.red() < 110 && c.green() < 110) return true;
    }
  }
  return false;
}

TEST_P(HandwritingEndToEnd, WrittenTextIsRecognisedFirstAndReplacesTheInk) {
  const QString text = QString::fromLatin1(GetParam().text);
  pentest::Handwriting hand;
  hand.origin = QPoint(380, 300);  // window coordinates, well inside the board view
  hand.seed = 7;
  const QVector<pentest::PenStroke> strokes = pentest::writeByHand(text, hand);
  startHost(QString("tool handwriting; wait-ink %1; recognize; wait-ink 0; components; quit").arg(strokes.size()));
  ASSERT_FALSE(awaitLine("ok tool handwriting").isNull()) << output.toStdString();

  QPoint windowOrigin;
  const QString window = hostWindow(&windowOrigin);
  ASSERT_FALSE(window.isEmpty());

  // Each stroke as one pointer gesture.
  for (const pentest::PenStroke& stroke : strokes) ASSERT_TRUE(drag(window, stroke));

  const QString offered = awaitLine("candidates");
  ASSERT_FALSE(offered.isNull()) << output.toStdString();
  const QStringList candidates = offered.split('\t').mid(1);
  EXPECT_TRUE(candidates.contains(text)) << offered.toStdString();
  EXPECT_EQ(candidates.value(0), text) << offered.toStdString();

  // The whole screen while the candidates are offered: the ink lies where the pointer went.
  const QString capturePath = dir.path() + "/screen.png";
  ASSERT_FALSE(screen.run("import", {"-window", "root", capturePath}).isNull());
  const QImage capture(capturePath);
  ASSERT_FALSE(capture.isNull());
  QFile::remove(builtPath("ZAMO_BIN_DIR", "../handwriting-" + text + ".png"));
  QFile::copy(capturePath, builtPath("ZAMO_BIN_DIR", "../handwriting-" + text + ".png"));  // to look at
  int points = 0;
  int inked = 0;
  for (const pentest::PenStroke& stroke : strokes) {
    for (const QPoint& p : stroke) {
      ++points;
      inked += inkedNear(capture, windowOrigin + p) ? 1 : 0;
    }
  }
  EXPECT_GT(inked, points * 9 / 10) << inked << " of " << points << " pointer positions show ink";

  // Enter takes the best candidate.
  ASSERT_FALSE(screen.run("xdotool", {"key", "Return"}).isNull());
  ASSERT_TRUE(host.waitForFinished(kLongWaitMs));
  output += QString::fromUtf8(host.readAllStandardOutput());
  EXPECT_TRUE(output.contains("component text " + candidates.value(0) + '\n')) << output.toStdString();
  EXPECT_FALSE(output.contains("component stroke")) << output.toStdString();
  EXPECT_EQ(host.exitCode(), 0) << output.toStdString() << host.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, HandwritingEndToEnd, ::testing::Values(Writing{"Digits", "2024", false}, Writing{"Word", "Hello", false},
                                                           Writing{"InstalledByTheRunCommand", "2024", true}),
                         [](const ::testing::TestParamInfo<Writing>& info) { return std::string(info.param.name); });

// A tool strip button of the running host (its script channel on the standard input) clicked with the
// X pointer.
class PointerSession : public HandwritingHost {
protected:
  QString ask(const QString& command) {
    host.write((command + '\n').toUtf8());
    return awaitLine(command + ' ');
  }
  bool clickTool(const QString& name) {
    const QStringList rect = ask("where tool " + name).section(' ', 3).split(' ');
    if (rect.size() != 4) return false;
    const QString x = QString::number(rect[0].toInt() + rect[2].toInt() / 2);
    const QString y = QString::number(rect[1].toInt() + rect[3].toInt() / 2);
    return !screen.run("xdotool", {"mousemove", x, y, "click", "1"}).isNull();
  }
  // Whether the screen shows the selection's frame (blue dashes) in the rectangle, within a few seconds.
  bool showsSelectionFrame(const QRect& area, bool shown) {
    QElapsedTimer clock;
    clock.start();
    const QString capturePath = dir.path() + "/selection.png";
    do {
      if (screen.run("import", {"-window", "root", capturePath}).isNull()) return false;
      const QImage capture(capturePath);
      int blue = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor c = capture.pixelColor(x, y);
          blue += c.blue() > 150 && c.red() < 100 && c.green() < 100 ? 1 : 0;
        }
      }
      if ((blue > 20) == shown) return true;
    } while (clock.elapsed() < 10000);
    return false;
  }
};

// A line drawn with the pen and selected with a drag; then "Hello" written with the handwriting pen:
// taking the pen ended the selection, so that recognition reads the word and leaves the line.
TEST_F(PointerSession, RecognitionReadsWhatWasWrittenAfterASelection) {
  startHost("-");
  ASSERT_FALSE(awaitLine("ok wait 0").isNull()) << output.toStdString();
  QPoint origin;
  const QString window = hostWindow(&origin);
  ASSERT_FALSE(window.isEmpty());

  ASSERT_TRUE(clickTool("pen"));
  QVector<QPoint> line;
  for (int x = 400; x <= 700; x += 10) line << QPoint(x, 650);
  ASSERT_TRUE(drag(window, line));
  host.write("wait-ink 1\n");
  ASSERT_FALSE(awaitLine("ok wait-ink 1").isNull()) << output.toStdString();
  ASSERT_TRUE(clickTool("selection"));
  ASSERT_TRUE(drag(window, {QPoint(380, 620), QPoint(550, 660), QPoint(720, 680)}));
  const QRect aroundLine(origin + QPoint(380, 630), QSize(340, 40));
  ASSERT_TRUE(showsSelectionFrame(aroundLine, true)) << "the line is not shown selected";

  ASSERT_TRUE(clickTool("handwriting"));
  EXPECT_TRUE(showsSelectionFrame(aroundLine, false)) << "the line is still shown selected";
  pentest::Handwriting hand;
  hand.origin = QPoint(380, 300);
  hand.seed = 7;
  const QVector<pentest::PenStroke> strokes = pentest::writeByHand("Hello", hand);
  for (const pentest::PenStroke& stroke : strokes) ASSERT_TRUE(drag(window, stroke));
  host.write(QString("wait-ink %1\nrecognize\n").arg(strokes.size() + 1).toUtf8());
  const QString offered = awaitLine("candidates");
  ASSERT_FALSE(offered.isNull()) << output.toStdString();
  EXPECT_EQ(offered.split('\t').value(1), "Hello") << offered.toStdString();

  // Enter takes the best candidate: the word becomes text, the line stays ink.
  ASSERT_FALSE(screen.run("xdotool", {"key", "Return"}).isNull());
  host.write("wait-ink 1\ncomponents\nquit\n");
  ASSERT_TRUE(host.waitForFinished(kLongWaitMs));
  output += QString::fromUtf8(host.readAllStandardOutput());
  const QString listed = output.section("ok recognize", 1);
  EXPECT_EQ(listed.count("component stroke\n"), 1) << output.toStdString();
  EXPECT_TRUE(listed.contains("component text Hello\n")) << output.toStdString();
  EXPECT_EQ(host.exitCode(), 0) << output.toStdString() << host.readAllStandardError().toStdString();
}

// Ink the chosen reading does not read stays on the page as ink; what it reads gives way to its text.
struct UnreadInk {
  const char* name;
  ink::Strokes read;    // what the reading reads
  ink::Strokes unread;  // written amid it, read by none
  const char* text;     // the best reading, its lines joined by blanks
};

void PrintTo(const UnreadInk& c, std::ostream* os) { *os << c.name; }

ink::Strokes latin(const char16_t* text, double x, double y) { return ink::testing::writeText(text, 0x409, 60, {x, y}); }

ink::Strokes joined(ink::Strokes first, const ink::Strokes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class UnreadInkStays : public HandwritingHost, public ::testing::WithParamInterface<UnreadInk> {};

TEST_P(UnreadInkStays, WhenTheReadingIsChosen) {
  const UnreadInk& c = GetParam();
  const QString inkFile = dir.path() + "/ink.txt";
  // The unread ink among the read: written between them, so that its strokes are neither first nor last.
  const ink::Strokes page = joined(joined(ink::Strokes(c.read.begin(), c.read.begin() + c.read.size() / 2), c.unread),
                                   ink::Strokes(c.read.begin() + c.read.size() / 2, c.read.end()));
  ASSERT_EQ(hoste2e::writeInk(page, inkFile), static_cast<int>(page.size()));
  const int kept = static_cast<int>(c.unread.size());
  // A message box, when it comes, is read and closed by the next commands, in its own event loop.
  startHost(QString("tool handwriting; ink %1; recognize; wait-ink %2; components; recognize; box; dialog accept; quit")
                .arg(inkFile)
                .arg(kept));
  ASSERT_FALSE(awaitLine("candidates").isNull()) << output.toStdString() << host.readAllStandardError().toStdString();

  // Enter, once the window is up, takes the best candidate.
  QPoint origin;
  ASSERT_FALSE(hostWindow(&origin).isEmpty());
  ASSERT_FALSE(screen.run("xdotool", {"key", "Return"}).isNull());
  ASSERT_TRUE(host.waitForFinished(kLongWaitMs));
  output += QString::fromUtf8(host.readAllStandardOutput());
  const QString listed = output.section("ok wait-ink", 1).section("ok components", 0, 0);
  EXPECT_EQ(listed.count("component stroke\n"), kept) << output.toStdString();
  EXPECT_EQ(listed.count("component text "), 1) << output.toStdString();
  EXPECT_EQ(listed.section("component text ", 1).simplified(), QString::fromLatin1(c.text)) << output.toStdString();
  // The ink left is plain ink now: converting again takes none of it.
  EXPECT_TRUE(output.contains("box Handwriting Recognition: Select the ink to recognize")) << output.toStdString();
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
  EXPECT_TRUE(output.contains("ok quit")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, UnreadInkStays,
    ::testing::Values(UnreadInk{"ThreeLinesTheMiddleOneUnreadable", joined(latin(u"Hello", 30, 30), latin(u"Go 42", 30, 30 + 3.2 * 60)),
                                ink::testing::hatched({40, 30 + 1.6 * 60}, 60, 60), "Hello Go 42"},
                      UnreadInk{"AWordAndStrayDotsFarFromIt", latin(u"Hello", 200, 200),
                                {{{1000, 760}, {1002, 761}}, {{20, 900}, {21, 902}}, {{1100, 40}, {1101, 42}}}, "Hello"}),
    [](const ::testing::TestParamInfo<UnreadInk>& info) { return std::string(info.param.name); });

}  // namespace
