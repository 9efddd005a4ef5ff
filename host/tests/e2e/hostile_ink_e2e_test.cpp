// The real host with the handwriting plug-in and the ink objects, converting hostile ink in Japanese
// and Chinese: every conversion ends in candidates or in the message that the handwriting could not be
// recognized within 10 s, the host's memory stays below 1 GB, the ink stays on the page and the host
// goes on to the end of its script.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "host_session.h"
#include "hostile_ink.h"
#include "ink/ink_objects.h"
#include "ink/installed_recognizers.h"

namespace {

const char kPackage[] = "jp.zaviravoror.HandwritingRecognition-2.2";
const int kLongWaitMs = 120000;
// What a user waits at the most in an optimised build. The sanitizers' checks make recognition two to
// three times slower, so that build is given three times as long.
#ifdef __SANITIZE_ADDRESS__
const qint64 kConversionMs = 3 * 10000;
#else
const qint64 kConversionMs = 10000;
#endif
const qint64 kMostMemoryKb = 1 << 20;

using hoste2e::builtPath;

struct Language {
  const char* name;
  unsigned lcid;
};
const Language kLanguages[] = {{"Japanese", 0x411}, {"Chinese", 0x804}};
void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

// The peak resident memory of the process, in kB; -1 when it cannot be read.
qint64 peakMemoryKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

class HostileInkThroughTheHost : public ::testing::TestWithParam<std::tuple<Language, size_t>> {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(ink::registerInkObjects(builtPath("ZAMO_LIB_DIR", "InkObjects.so").toStdString()), S_OK);
    ASSERT_TRUE(ink::installRecognizer({"Japanese", {0x411}}));
    ASSERT_TRUE(ink::installRecognizer({"Chinese (Simplified)", {0x804}}));
    ASSERT_TRUE(hoste2e::copyFolder(builtPath("ZAMO_BIN_DIR", QString("../plugins/") + kPackage), dir.path() + "/plugins/" + kPackage));
    // The plug-in's settings: on, in the language of the case.
    const QString settings = dir.path() + "/config/Korvane Software Engineering/velliqor";
    ASSERT_TRUE(QDir().mkpath(settings));
    QFile ini(settings + "/.velliqor_handwritingrecognition.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[RECOGNIZER]\nLANG_ID=%1\nENABLED=1\n").arg(std::get<0>(GetParam()).lcid).toUtf8());
  }
  void TearDown() override {
    session.end();
    ink::uninstallRecognizers();
    ink::unregisterInkObjects();
  }

  void startHost(const QString& script) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    session.start(dir.path(), script, env);
  }

  QTemporaryDir dir;
  hoste2e::HostSession session;
  QProcess& host = session.host;
  QString& output = session.output;
};

TEST_P(HostileInkThroughTheHost, ConvertsOrSaysSoAndKeepsTheInk) {
  const ink::testing::HostileInk hostile = ink::testing::hostileInks().at(std::get<1>(GetParam()));
  const QString inkFile = dir.path() + "/ink.txt";
  const int strokes = hoste2e::writeInk(hostile.strokes, inkFile);
  ASSERT_GT(strokes, 0);
  // A message box, when it comes, is read and closed by the next commands, in its own event loop.
  startHost(QString("tool handwriting; ink %1; recognize; box; dialog accept; components; quit").arg(inkFile));
  ASSERT_FALSE(session.awaitLine({"ok ink"}, kLongWaitMs).isNull()) << output.toStdString() << host.readAllStandardError().toStdString();
  QElapsedTimer conversion;
  conversion.start();
  const QString answer = session.awaitLine({"candidates", "box "}, kLongWaitMs);
  const qint64 elapsed = conversion.elapsed();
  const qint64 memory = peakMemoryKb(host.processId());
  ASSERT_FALSE(answer.isNull()) << output.toStdString() << host.readAllStandardError().toStdString();
  std::printf("%s: %s after %lld ms, peak %lld kB\n", hostile.name.c_str(), qPrintable(answer.left(60)),
              static_cast<long long>(elapsed), static_cast<long long>(memory));
  EXPECT_LT(elapsed, kConversionMs) << answer.toStdString();
  EXPECT_GT(memory, 0);
  EXPECT_LT(memory, kMostMemoryKb) << "kB at the peak";
  if (hostile.noNumbers || answer.startsWith("box ")) {
    EXPECT_EQ(answer, "box Handwriting Recognition: The handwriting could not be recognized.");
  } else {
    EXPECT_GT(answer.split('\t').size(), 1) << answer.toStdString();
  }

  ASSERT_TRUE(host.waitForFinished(kLongWaitMs));
  output += QString::fromUtf8(host.readAllStandardOutput());
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
  EXPECT_TRUE(output.contains("ok quit")) << output.toStdString();
  EXPECT_EQ(output.count("component stroke\n"), strokes) << "the ink stays as it was written";
}

INSTANTIATE_TEST_SUITE_P(Inks, HostileInkThroughTheHost,
                         ::testing::Combine(::testing::ValuesIn(kLanguages),
                                            ::testing::Range<size_t>(0, ink::testing::hostileInks().size())),
                         [](const ::testing::TestParamInfo<std::tuple<Language, size_t>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  ink::testing::hostileInks().at(std::get<1>(info.param)).name;
                         });

}  // namespace
