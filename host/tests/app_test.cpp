// The host application started as its own process, driven by a script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <elf.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hostile_paths.h"
#include "no_space_left.h"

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
    const QStringList arguments = QStringList({"--script", script}) + options;
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZAMO_PLUGIN_DIR", pluginDir.isEmpty() ? plugins() : pluginDir);
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    const QString program = QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR")) + "/Velliqor";
    if (launcher.isEmpty()) {
      host.start(program, arguments);
    } else {
      host.start(launcher[0], launcher.mid(1) + QStringList(program) + arguments);
    }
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
  QStringList launcher;  // a program that starts the host with the arguments that follow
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
      run("trigger no.such.action; select-topic 7; tool laser; language de; dialog accept; about no.plugin;"
          " wait soon; wait 99999999999; wait 1.5; quit");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out.count("FAILED"), 9) << result.out.toStdString();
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

// The good plug-in's bytes, changed the ways damaged copies come: by the program headers of the file.
QByteArray testLibrary(const char* name) {
  QFile file(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/hosttest/lib" + name + ".so");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
Elf64_Ehdr* elfHeader(QByteArray& elf) { return reinterpret_cast<Elf64_Ehdr*>(elf.data()); }
Elf64_Phdr segment(const QByteArray& elf, int i) {
  Elf64_Ehdr header;
  std::memcpy(&header, elf.constData(), sizeof header);
  Elf64_Phdr out;
  std::memcpy(&out, elf.constData() + header.e_phoff + i * sizeof out, sizeof out);
  return out;
}
QByteArray withDynamicSectionZeroed(QByteArray elf) {
  for (int i = 0; i < elfHeader(elf)->e_phnum; ++i) {
    const Elf64_Phdr dynamic = segment(elf, i);
    if (dynamic.p_type == PT_DYNAMIC) std::memset(elf.data() + dynamic.p_offset, 0, dynamic.p_filesz);
  }
  return elf;
}
QByteArray cutAfterLoadableSegments(QByteArray elf) {
  quint64 end = 0;
  for (int i = 0; i < elfHeader(elf)->e_phnum; ++i) {
    const Elf64_Phdr loadable = segment(elf, i);
    if (loadable.p_type == PT_LOAD) end = std::max<quint64>(end, loadable.p_offset + loadable.p_filesz);
  }
  elf.truncate(int(end));
  return elf;
}
QByteArray forAnotherProcessor(QByteArray elf) {
  elfHeader(elf)->e_machine = EM_AARCH64;
  return elf;
}

// Damaged plug-in files are each named with the true reason and the host starts with the good one; a
// plug-in that ends the host while it loads ends one start only, until it is installed again.
TEST_F(HostApplicationTest, BrokenPluginFilesAreNamedAndOneThatEndedAStartIsLeftOut) {
  const QByteArray good = testLibrary("hosttestplugin");
  ASSERT_GT(good.size(), int(sizeof(Elf64_Ehdr)));
  const QByteArray cut = cutAfterLoadableSegments(good);
  ASSERT_LT(cut.size(), good.size());
  testenv::WatchedFifo fifo((dir.path() + "/pipe").toStdString());
  ASSERT_TRUE(fifo.created());
  ASSERT_EQ(0, symlink(qPrintable(dir.path() + "/pipe"), qPrintable(plugins() + "/libpipe.so")));
  struct Case {
    const char* name;
    QByteArray content;
    QString reason;
  };
  const Case cases[] = {
      {"libdynamiczeroed.so", withDynamicSectionZeroed(good), "its dynamic section is empty"},
      {"libunresolvedfunction.so", testLibrary("unresolvedfunction"), "undefined symbol: velliqor_test_missing_function"},
      {"libcutaftersegments.so", cut, QStringLiteral("the file is cut short: it holds %1 bytes").arg(cut.size())},
      {"libotherprocessor.so", forAnotherProcessor(good), "it is built for another processor (64-bit ARM); this host runs on"},
      {"libpipe.so", {}, "it is not a regular file but a named pipe"},
  };
  for (const Case& c : cases) {
    if (c.content.isEmpty()) continue;
    QFile file(plugins() + "/" + c.name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(c.content), c.content.size());
  }
  const QString crashing = plugins() + "/libcrashonload.so";
  const QString crashingBuilt = QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/hosttest/libcrashonload.so";
  ASSERT_TRUE(QFile::copy(crashingBuilt, crashing));

  const HostRun died = run("quit");
  EXPECT_FALSE(died.out.contains("ok quit")) << died.out.toStdString() << died.err.toStdString();

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const HostRun result = run("trigger hosttest.stamp; quit");
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("ok trigger hosttest.stamp")) << result.out.toStdString();
    const QString report = result.err.section("These plug-ins could not be loaded:\n\n", 1);
    for (const Case& c : cases) {
      const QString line = report.section(plugins() + "/" + c.name + " refused: ", 1).section('\n', 0, 0);
      EXPECT_TRUE(line.startsWith(c.reason)) << c.name << ": " << line.toStdString() << "\n" << report.toStdString();
    }
    EXPECT_TRUE(report.contains(crashing + " left out: the host ended while loading it at an earlier start"))
        << report.toStdString();
  }
  EXPECT_FALSE(fifo.takeOpened());

  // Installed again, the plug-in is tried again.
  ASSERT_TRUE(QFile::remove(crashing));
  ASSERT_TRUE(QFile::copy(crashingBuilt, crashing));
  const HostRun again = run("quit");
  EXPECT_FALSE(again.out.contains("ok quit")) << again.out.toStdString() << again.err.toStdString();
  EXPECT_FALSE(again.err.contains("left out")) << again.err.toStdString();
}

// The host's settings file in this test's folder (QSettings keeps the folder of its first use in a
// test program that runs whole).
QString hostSettingsFile() {
  return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/ZaviravOror/Dravelin Software.conf";
}

// The start guard's mark of file in stage (1: starting), as the host keeps it in its settings.
bool markedUnderWay(const QString& file, int stage) {
  QSettings settings(hostSettingsFile(), QSettings::IniFormat);
  settings.beginGroup("plugins/underWay");
  for (const QString& mark : settings.childGroups()) {
    if (settings.value(mark + "/file") == file && settings.value(mark + "/stage").toInt() == stage) return true;
  }
  return false;
}

char processState(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2, 1).at(0);
}

// A host whose parent does not reap it at once: killed, it stays a zombie that holds its process id
// until reaped here, at the end.
class UnreapedHost {
public:
  explicit UnreapedHost(const QString& pluginDir) {
    const QByteArray program = qgetenv("ZAMO_BIN_DIR") + "/Velliqor";
    const QByteArray folder = QFile::encodeName(pluginDir);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--script"), const_cast<char*>("quit"),
                    const_cast<char*>("--plugin-dir"), const_cast<char*>(folder.constData()), nullptr};
    if (posix_spawn(&pid_, program.constData(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~UnreapedHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  UnreapedHost(const UnreapedHost&) = delete;
  UnreapedHost& operator=(const UnreapedHost&) = delete;

  pid_t pid() const { return pid_; }
  // Kills the host and waits for its end, leaving it unreaped.
  bool killAndLeaveUnreaped() {
    siginfo_t info{};
    return pid_ > 0 && kill(pid_, SIGKILL) == 0 && waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) == 0;
  }

private:
  pid_t pid_ = -1;
};

// A plug-in that ends a start (while it loads, in its set-up, when it is told the language at
// start-up) or a quit (in its tear-down, when its page closes), or hangs the start until the host is killed, is named at
// each start after and left out, and the other plug-ins work. A killed host that its parent has not
// reaped yet is gone; and in a fresh process namespace (a container) the host has the same process id
// at every start, yet the start that died is still told from the one running now.
TEST_F(HostApplicationTest, APluginThatEndedAStartOrAQuitIsLeftOutFromThenOn) {
  const QStringList inNamespace = {"unshare", "--pid", "--fork", "--mount-proc", "sh", "-c", "\"$@\"; exit $?", "sh"};
  enum class Ends { Start, Quit, Hang };
  struct Case {
    const char* built;
    const char* installed;
    Ends ends;
    QStringList launcher;
    const char* when;
  };
  const Case cases[] = {
      {"crashonsetup", "libcrashonsetup.so", Ends::Start, {}, "starting it at an earlier start"},
      {"crashonretranslate", "libcrashonretranslate.so", Ends::Start, {}, "starting it at an earlier start"},
      {"crashonteardown", "libcrashonteardown.so", Ends::Quit, {}, "stopping it at an earlier quit"},
      {"crashonpageclose", "libcrashonpageclose.so", Ends::Quit, {}, "stopping it at an earlier quit"},
      {"hangonsetup", "libhangonsetup.so", Ends::Hang, {}, "starting it at an earlier start"},
      {"crashonload", "libsameprocessid.so", Ends::Start, inNamespace, "loading it at an earlier start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    launcher = c.launcher;
    if (!launcher.isEmpty() && QProcess::execute(launcher[0], {"--pid", "--fork", "--mount-proc", "true"}) != 0) {
      std::printf("No process namespaces here: %s not tried\n", c.installed);
      continue;
    }
    const QString file = plugins() + "/" + c.installed;
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/hosttest/lib" + c.built + ".so", file));
    std::unique_ptr<UnreapedHost> hung;
    if (c.ends == Ends::Hang) {
      hung = std::make_unique<UnreapedHost>(plugins());
      ASSERT_GT(hung->pid(), 0);
      for (int tries = 0; tries < 6000 && !markedUnderWay(file, 1); ++tries) usleep(20000);
      ASSERT_TRUE(markedUnderWay(file, 1));
      ASSERT_TRUE(hung->killAndLeaveUnreaped());
      ASSERT_EQ(processState(hung->pid()), 'Z');
    } else {
      // The host's own settings of that session are on disk before any plug-in is stopped.
      const HostRun died = run("language ja; quit");
      EXPECT_NE(died.exitCode, 0) << died.out.toStdString() << died.err.toStdString();
      EXPECT_EQ(died.out.contains("ok quit"), c.ends == Ends::Quit) << died.out.toStdString();
      QSettings settings(hostSettingsFile(), QSettings::IniFormat);
      if (c.ends == Ends::Quit) {
        EXPECT_EQ(settings.value("locale"), "ja");
      }
      settings.remove("locale");
    }
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      const HostRun result = run("trigger hosttest.stamp; quit");
      EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
      EXPECT_TRUE(result.out.contains("ok trigger hosttest.stamp")) << result.out.toStdString();
      EXPECT_TRUE(result.err.contains(file + " left out: the host ended while " + c.when + ";"))
          << result.err.toStdString();
    }
    hung.reset();
    ASSERT_TRUE(QFile::remove(file));
  }
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A language that the settings file cannot take (no space left for it) is said so with the file, in
// the language chosen, which holds until the host ends; the script answer is FAILED and the file
// keeps the language saved before.
TEST_F(HostApplicationTest, ALanguageThatCannotBeSavedIsSaidSoAndFails) {
  struct Case {
    const char* saved;
    const char* chosen;
    QString told;
  };
  const Case cases[] = {
      {"ja", "en", "The language cannot be saved. It holds until the Dravelin Software ends. The settings file "
                   "cannot be written:\n"},
      {"en", "ja", QString::fromUtf8("言語の設定を保存できません。選んだ言語は Dravelin Software を終了するまで有効です。"
                                     "設定ファイルに書き込めません:\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const QString file = hostSettingsFile();
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue("locale", c.saved);
    settings.sync();
    const QByteArray before = fileBytes(file);
    ASSERT_TRUE(before.contains(QByteArray("locale=") + c.saved));
    HostRun result;
    {
      const testenv::NoSpaceLeft full;
      result = run(QStringLiteral("language %1; box; dialog accept; quit").arg(c.chosen));
    }
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nFAILED language %1\n").arg(c.chosen))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("box Dravelin Software: " + c.told + file + "\nok box\n")) << result.out.toStdString();
    EXPECT_EQ(fileBytes(file), before);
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
  EXPECT_THAT(ask("where menu Edit"), ::testing::MatchesRegex("where menu Edit [0-9]+ [0-9]+ [0-9]+ [0-9]+\nok where menu Edit\n"));
  EXPECT_EQ(ask("where menu Close page"), "FAILED where menu Close page\n");  // its menu is not open
  EXPECT_EQ(ask("picture " + QDir::temp().filePath("no-picture.png").toUtf8()),
            "FAILED picture " + QDir::temp().filePath("no-picture.png").toStdString() + "\n");  // a page without one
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
