// Registering the camera control at installation and unregistering it at removal.
#include <QDate>
#include <QFile>
#include <QTextStream>

#include "controlinstallation.h"
#include "devicelist.h"
#include "doccamfixture.h"
#include "winsys/version.h"

namespace {

// Debug lines written while alive.
class DebugLines {
public:
  // The handler belongs to the whole process, so the previous one is kept and put back at the end.
  DebugLines() { previous_ = qInstallMessageHandler(&DebugLines::handler); }
  ~DebugLines() { qInstallMessageHandler(previous_); }
  // Qt takes a plain function as handler, which has no object to write to, so the lines go into
  // one static list. It outlives the object and has to be cleared between uses.
  static QStringList& lines() {
    static QStringList all;
    return all;
  }

private:
  static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Messages of other types are dropped while this handler is installed; they are not passed on
    // to the previous one.
    if (type == QtDebugMsg) lines().append(text);
  }
  QtMessageHandler previous_;
};

// One recorded command: argv starts with the tool's own path, and wait tells whether the caller
// wanted to wait for its end.
struct ToolRun {
  QStringList argv;
  bool wait;
};

class InstallationTest : public DocCamTest {
protected:
  InstallationTest() {
    useBuiltPrograms();
    // The list is static, so lines from an earlier test would otherwise be counted in this one.
    DebugLines::lines().clear();
  }
  QString folder() const { return zamopaths::playerFolder(); }
  QString control() const { return folder() + "/ZM_ZozivoravIvu.so"; }
  QString tool() const { return builtBinFolder() + "/regsvr32"; }
  static QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  }
  bool scriptsExist() const {
    return QFile::exists(folder() + "/newinst.vbs") || QFile::exists(folder() + "/newuninst.vbs");
  }
  // Records the runs and answers exitCode.
  ScopedCommandRunner recordRuns(int exitCode = 0) {
    // The lambda writes into this fixture's runs, and the tests hold the returned object in a
    // local so that the recording lasts for their calls.
    return ScopedCommandRunner([this, exitCode](const QStringList& argv, bool wait) {
      runs.push_back(ToolRun{argv, wait});
      return exitCode;
    });
  }

  std::vector<ToolRun> runs;
  DebugLines debug;
};

TEST_F(InstallationTest, ScriptsHoldThreeLinesWithTheFolderUnquoted) {
  EXPECT_EQ(installScriptText("/opt/plugins/pkg/player"),
            "Set WSHShell = CreateObject(\"Shell.Application\")\r\n"
            "WSHShell.NameSpace(\"/opt/plugins/pkg/player\")\r\n"
            "WSHShell.ShellExecute  \"regsvr32.exe\", \"/S /opt/plugins/pkg/player\\ZM_ZozivoravIvu.ocx\",\"\",\"runas\",1");
  EXPECT_EQ(uninstallScriptText("/opt/plugins/pkg/player"),
            "Set WSHShell = CreateObject(\"Shell.Application\")\r\n"
            "WSHShell.NameSpace(\"/opt/plugins/pkg/player\")\r\n"
            "WSHShell.ShellExecute \"regsvr32.exe\", \"/u /s /opt/plugins/pkg/player\\ZM_ZozivoravIvu.ocx\",\"\",\"runas\",1");
  // A quote cannot end the script's string early; a line break cannot start a line of its own.
  EXPECT_TRUE(installScriptText("/a\"b/player").contains("NameSpace(\"/a\"\"b/player\")"));
  // A folder with a line break, or a relative one, gives no script text at all, whereas a quote is
  // kept by doubling it.
  EXPECT_TRUE(installScriptText("/a\r\nMsgBox 1\r\n/player").isEmpty());
  EXPECT_TRUE(uninstallScriptText("relative/player").isEmpty());
}

// Version 5.1 alone runs the tool directly: no scripts, no waiting and a lower-case "/s" on
// installing. Its neighbours 5.0 and 5.2 already take the other way, with scripts written and the
// run waited for.
TEST_F(InstallationTest, EachVersionTakesItsWay) {
  struct Case {
    DWORD major;
    DWORD minor;
    bool direct;
  } cases[] = {{5, 1, true}, {5, 0, false}, {5, 2, false}, {6, 0, false}, {6, 1, false}, {10, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    // Emptying the folder keeps the scripts of an earlier case from making scriptsExist() true for
    // 5.1.
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    winsys::ScopedSystemVersion version({c.major, c.minor, 0});
    runs.clear();
    const auto recorder = recordRuns();
    installControl();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].argv, QStringList({tool(), c.direct ? "/s" : "/S", control()}));
    EXPECT_EQ(runs[0].wait, !c.direct);
    EXPECT_EQ(scriptsExist(), !c.direct);

    // The removal builds on the installation just made: outside 5.1 it needs the uninstall script
    // that installControl() wrote.
    runs.clear();
    uninstallControl();
    ASSERT_EQ(runs.size(), 1u);
    // The order of the switches is compared as well: "/s /u" when run directly, "/u /s" otherwise.
    EXPECT_EQ(runs[0].argv, c.direct ? QStringList({tool(), "/s", "/u", control()})
                                     : QStringList({tool(), "/u", "/s", control()}));
    EXPECT_EQ(runs[0].wait, !c.direct);
  }
}

TEST_F(InstallationTest, InstallationRewritesBothScripts) {
  QDir().mkpath(folder());
  {
    QFile old(folder() + "/newinst.vbs");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new script, so a rewrite that did not cut the file would
    // leave a tail of x behind.
    old.write(QByteArray(4000, 'x'));
  }
  const auto recorder = recordRuns();
  installControl();
  EXPECT_EQ(read(folder() + "/newinst.vbs"), installScriptText(folder()));
  EXPECT_EQ(read(folder() + "/newuninst.vbs"), uninstallScriptText(folder()));
}

TEST_F(InstallationTest, DebugLinesOnlyAfterSuccess) {
  QDir().mkpath(folder());
  struct Case {
    int exitCode;
    bool lines;
  } cases[] = {{0, true}, {1, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    DebugLines::lines().clear();
    const auto recorder = recordRuns(c.exitCode);
    installControl();
    uninstallControl();
    // Any exit code other than 0 here, positive or negative, leaves the log empty for both steps.
    if (!c.lines) {
      EXPECT_TRUE(DebugLines::lines().isEmpty());
      continue;
    }
    const QString command = QStringList({tool(), "/S", control()}).join(' ');
    ASSERT_EQ(DebugLines::lines().size(), 7);
    EXPECT_TRUE(DebugLines::lines()[0].startsWith("Date:"));
    // The command is the argument list joined by spaces and set in quotes; its "/S" shows that
    // this test runs the way that uses scripts.
    EXPECT_EQ(DebugLines::lines()[1], "install \"" + command + "\"");
    EXPECT_EQ(DebugLines::lines()[2], "QProcess::startDetached false");
    EXPECT_TRUE(DebugLines::lines()[3].startsWith("Date:"));
    EXPECT_TRUE(DebugLines::lines()[4].startsWith("uninstall:"));
    EXPECT_EQ(DebugLines::lines()[5], "workpath: \"" + folder() + "\"");
    EXPECT_EQ(DebugLines::lines()[6], "QProcess::startDetached: false");
  }
}

TEST_F(InstallationTest, NothingRunsWithoutTheFolderOrTheScripts) {
  const auto recorder = recordRuns();
  // No player folder: the install cannot write its script, the uninstall does not look further.
  installControl();
  uninstallControl();
  EXPECT_TRUE(runs.empty());
  // A folder without the uninstall script: nothing to run either.
  QDir().mkpath(folder());
  uninstallControl();
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(DebugLines::lines().isEmpty());
}

TEST_F(InstallationTest, TheRealToolRegistersAndUnregistersTheControl) {
  QDir().mkpath(folder());
  // No recorder is installed here, so the built tool really runs and needs a real library at the
  // path that is registered.
  ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/ZM_ZozivoravIvu.so", control()));
  EXPECT_FALSE(isPresenterControlAvailable());
  installControl();
  EXPECT_TRUE(isPresenterControlAvailable());
  DeviceList list;
  // The control just registered is what puts the camera in the list: the real look-up is used,
  // with no device source in its place.
  EXPECT_EQ(getDeviceList(list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].displayName, u"Zamo Document Camera");
  EXPECT_EQ(list[0].deviceId, u"@Zamo");
  uninstallControl();
  EXPECT_FALSE(isPresenterControlAvailable());
}

}  // namespace
