// The host application started as its own process, driven by a script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct HostRun {
  int exitCode = -1;
  QString out;
  QString err;
};

class HostApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(plugins()));
    const QString lib = QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/hosttest/";
    QDir(plugins()).mkpath("jp.zaviravoror.hosttest-1.0");
    ASSERT_TRUE(QFile::copy(lib + "libhosttestplugin.so", plugins() + "/jp.zaviravoror.hosttest-1.0/libhosttestplugin.so"));
    ASSERT_TRUE(QFile::copy(lib + "libbadinterfaceid.so", plugins() + "/libbadinterfaceid.so"));
  }
  QString plugins() const { return dir.path() + "/plugins"; }

  // Runs the host in the test's folder; pluginDir is its $ZAMO_PLUGIN_DIR.
  HostRun run(const QString& script, const QStringList& options = {}, const QString& pluginDir = QString()) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZAMO_PLUGIN_DIR", pluginDir.isEmpty() ? plugins() : pluginDir);
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    host.start(QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR")) + "/Velliqor", QStringList({"--script", script}) + options);
    HostRun result;
    if (!host.waitForFinished(120000)) {
      host.kill();
      host.waitForFinished();
      return result;
    }
    result.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    result.out = QString::fromUtf8(host.readAllStandardOutput());
    result.err = QString::fromUtf8(host.readAllStandardError());
    return result;
  }

  QTemporaryDir dir;
};

TEST_F(HostApplicationTest, ScriptTriggersThePluginsActionAndSavesAScreenshot) {
  const QString shot = dir.path() + "/board.png";
  const HostRun result = run("trigger hosttest.stamp; tool pen; language ja; language en; about jp.zaviravoror.hosttest-1.0;"
                             " wait 10; screenshot " + shot + "; quit");
  EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
  EXPECT_TRUE(result.out.contains("ok trigger hosttest.stamp"));
  EXPECT_TRUE(result.out.contains("ok quit"));
  // The library with the wrong interface id is refused, and says why.
  EXPECT_TRUE(result.err.contains("libbadinterfaceid.so refused: interface id")) << result.err.toStdString();
  // The window opens maximised: it fills the offscreen screen (800 x 600) but for its frame.
  QImage picture(shot);
  ASSERT_FALSE(picture.isNull());
  EXPECT_LE(picture.width(), 800);
  EXPECT_GE(picture.width(), 780);
  EXPECT_LE(picture.height(), 600);
  EXPECT_GE(picture.height(), 580);
}

TEST_F(HostApplicationTest, FailingCommandsMakeTheExitCodeNonZero) {
  const HostRun result =
      run("trigger no.such.action; select-topic 7; tool laser; language de; dialog accept; about no.plugin; quit");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out.count("FAILED"), 6) << result.out.toStdString();
}

TEST_F(HostApplicationTest, ScriptAnswersADialogThatAnActionOpened) {
  // A host message box, and the error box of a plug-in's receiver: both are modal Qt boxes.
  for (const QString action : {"hosttest.greet", "hosttest.failingrequest"}) {
    const HostRun result = run("trigger " + action + "; dialog accept; quit");
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("ok dialog accept\nok trigger " + action + "\nok quit")) << result.out.toStdString();
    EXPECT_FALSE(result.err.contains("request refused")) << result.err.toStdString();
  }
}

TEST_F(HostApplicationTest, RelativePluginFolderIsTakenFromTheWorkingFolder) {
  struct Case {
    const char* what;
    QStringList options;
    QString environment;
  };
  const Case cases[] = {
      {"option", {"--plugin-dir", "plugins"}, "no-such-folder"},
      {"environment", {}, "plugins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun result = run("trigger hosttest.stamp; quit", c.options, c.environment);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("ok trigger hosttest.stamp")) << result.out.toStdString();
  }
}

TEST_F(HostApplicationTest, BrokenPluginsAreNamedOnStandardErrorAndTheOthersLoad) {
  const QString lib = QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/hosttest/";
  ASSERT_TRUE(QFile::copy(lib + "libunresolvedsymbol.so", plugins() + "/libunresolvedsymbol.so"));
  QFile garbage(plugins() + "/libgarbage.so");
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(3000, '\x5a'));
  garbage.close();
  const HostRun result = run("trigger hosttest.stamp; quit");
  EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
  EXPECT_TRUE(result.out.contains("ok trigger hosttest.stamp"));
  const QString report = result.err.section("These plug-ins could not be loaded:\n\n", 1);
  for (const char* line : {"/libbadinterfaceid.so refused: interface id",
                           "/libunresolvedsymbol.so refused: ", "undefined symbol: velliqor_test_missing_symbol",
                           "/libgarbage.so refused: ", "invalid ELF header"}) {
    EXPECT_TRUE(report.contains(line)) << line << "\n" << result.err.toStdString();
  }
}

TEST_F(HostApplicationTest, ClosePageKeepsTheWhiteboard) {
  const HostRun result = run("close-page; quit");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.contains("FAILED close-page")) << result.out.toStdString();
}

TEST_F(HostApplicationTest, CommandsComeOnTheStandardInputAsTheyAreWritten) {
  QProcess host;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZAMO_PLUGIN_DIR", plugins());
  host.setProcessEnvironment(env);
  host.start(QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR")) + "/Velliqor", {"--script", "-"});
  ASSERT_TRUE(host.waitForStarted(10000));
  // Each answer comes before the next command is written: the host runs what arrives, when it arrives.
  auto ask = [&host](const QByteArray& command) {
    host.write(command + "\n");
    QByteArray answers;
    while (!answers.contains("ok " + command + "\n") && !answers.contains("FAILED " + command + "\n") &&
           host.waitForReadyRead(30000)) {
      answers += host.readAll();
    }
    return QString::fromUtf8(answers).toStdString();
  };
  EXPECT_THAT(ask("page"), ::testing::EndsWith("page whiteboard:\nok page\n"));
  EXPECT_EQ(ask("trigger hosttest.stamp"), "ok trigger hosttest.stamp\n");
  EXPECT_EQ(ask("page"), "page whiteboard: text\nok page\n");
  EXPECT_THAT(ask("where window"), ::testing::MatchesRegex("where window 0 0 [0-9]+ [0-9]+ [0-9]+ opaque\nok where window\n"));
  EXPECT_EQ(ask("box"), "FAILED box\n");  // no message box is open
  host.closeWriteChannel();  // the end of the input ends nothing by itself
  EXPECT_FALSE(host.waitForFinished(300));
  host.kill();
  host.waitForFinished();
}

TEST_F(HostApplicationTest, UninstallRunsThroughTheScript) {
  const HostRun result = run("uninstall jp.zaviravoror.hosttest-1.0; trigger hosttest.stamp; quit");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.contains("ok uninstall jp.zaviravoror.hosttest-1.0"));
  EXPECT_TRUE(result.out.contains("FAILED trigger hosttest.stamp"));
}

}  // namespace
