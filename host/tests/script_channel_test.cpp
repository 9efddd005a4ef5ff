// The real host's script channel fed bytes that are not commands, and left by the reader of its
// answers: each is answered, or script mode ends, within a second; the host goes on. Script files and
// ink files that are pipes, devices or larger than memory are refused or read a piece at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "test_env.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kASecond = std::chrono::seconds(1);

// The host with its standard input and output on pipes of this test and its errors in a file, running
// the script given (the standard input's by default); killed on destruction if it still runs.
class PipedHost {
public:
  explicit PipedHost(const std::string& script = "-") {
    const std::string plugins = testenv::testDirectory() + "/no-plugins";
    mkdir(plugins.c_str(), 0700);
    testenv::ScopedEnv noPlugins("ZAMO_PLUGIN_DIR", plugins);
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = testenv::binPath("Velliqor");
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--script"), const_cast<char*>(script.c_str()),
                    nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    commands_ = input[1];
    answers_ = output[0];
  }
  ~PipedHost() {
    closeAnswers();
    if (commands_ >= 0) close(commands_);
    kill();
  }
  PipedHost(const PipedHost&) = delete;
  PipedHost& operator=(const PipedHost&) = delete;

  bool write(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(commands_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The answers up to and including `last`; what came so far when it did not come in time.
  std::string answersUntil(const std::string& last, Clock::duration timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (pending_.find(last) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd readable{answers_, POLLIN, 0};
      if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(answers_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t at = pending_.find(last);
    const std::size_t end = at == std::string::npos ? pending_.size() : at + last.size();
    const std::string answers = pending_.substr(0, end);
    pending_.erase(0, end);
    return answers;
  }
  void closeAnswers() {
    if (answers_ >= 0) close(answers_);
    answers_ = -1;
  }
  bool running() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
  // Whether it ended within the time.
  bool ends(Clock::duration timeout) {
    for (const Clock::time_point deadline = Clock::now() + timeout; running(); usleep(10000)) {
      if (Clock::now() >= deadline) return false;
    }
    return true;
  }
  // Its exit code once it ended; -1 when a signal ended it.
  int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  std::string errors() const {
    std::ifstream file(errorsPath());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Kills it when it still runs.
  void kill() {
    if (running()) ::kill(pid_, SIGKILL);
    if (pid_ > 0) waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  // Peak resident memory in KiB.
  long peakMemoryKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

private:
  static std::string errorsPath() { return testenv::testDirectory() + "/host-errors.txt"; }

  pid_t pid_ = -1;
  int status_ = 0;
  int commands_ = -1;
  int answers_ = -1;
  std::string pending_;
};

TEST(ScriptChannel, BytesThatAreNoCommandsAreAnsweredAndLaterCommandsRun) {
  using S = std::string;
  struct Case {
    const char* what;
    std::string bytes;
    std::string refusal;
  };
  const Case cases[] = {
      {"a NUL byte", S("page\0quit\n", 10), "FAILED bad command: the line holds a NUL byte\n"},
      {"a byte that is no UTF-8", "page \xff\n", "FAILED bad command: the line is not UTF-8\n"},
      {"an overlong form", "quit\xc0\xaf\n", "FAILED bad command: the line is not UTF-8\n"},
      {"a 64 MB line", S(64 << 20, 'x') + "\n", "FAILED bad command: the line is longer than 1048576 bytes\n"},
  };
  PipedHost host;
  ASSERT_TRUE(host.write("page\n"));
  ASSERT_THAT(host.answersUntil("ok page\n", std::chrono::seconds(60)), ::testing::EndsWith("ok page\n"));
  const long memoryBefore = host.peakMemoryKb();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host takes the bytes as fast as the pipe brings them (a 64 MB line took minutes when every
    // read searched the whole line again); then it answers at once.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(host.write(c.bytes));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    const Clock::time_point written = Clock::now();
    ASSERT_TRUE(host.write("page\n"));
    EXPECT_EQ(host.answersUntil("ok page\n", kASecond), c.refusal + "page whiteboard:\nok page\n");
    EXPECT_LT(Clock::now() - written, kASecond);
  }
  // The long line went by without being kept.
  EXPECT_LT(host.peakMemoryKb() - memoryBefore, 16 * 1024);
  ASSERT_TRUE(host.write("quit\n"));
  EXPECT_EQ(host.answersUntil("ok quit\n", kASecond), "ok quit\n");
  ASSERT_TRUE(host.ends(std::chrono::seconds(30)));
  EXPECT_EQ(host.exitCode(), 1);  // the refused lines count as failed commands
}

TEST(ScriptChannel, AGoneReaderOfTheAnswersEndsScriptModeAndTheHostStays) {
  PipedHost host;
  ASSERT_TRUE(host.write("page\n"));
  ASSERT_THAT(host.answersUntil("ok page\n", std::chrono::seconds(60)), ::testing::EndsWith("ok page\n"));
  host.closeAnswers();
  ASSERT_TRUE(host.write("page\nquit\n"));
  const Clock::time_point deadline = Clock::now() + kASecond;
  while (host.errors().find("script mode ends") == std::string::npos && Clock::now() < deadline) usleep(10000);
  EXPECT_THAT(host.errors(), ::testing::HasSubstr("script mode ends, the board stays")) << host.errors();
  // Neither the failed answer nor the quit behind it ended the host.
  EXPECT_FALSE(host.ends(kASecond)) << "exit code " << host.exitCode();
}

// A file of this size: its first and last bytes given, zeros between them taking no room on the disk.
// Removed with the object.
class SparseFile {
public:
  SparseFile(const std::string& name, const std::string& head, off_t size, const std::string& tail)
      : path_(testenv::testDirectory() + "/" + name) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ok_ = fd >= 0 && pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
          pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) == static_cast<ssize_t>(tail.size());
    if (fd >= 0) close(fd);
  }
  ~SparseFile() { unlink(path_.c_str()); }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  bool ok_ = false;
};

std::string makeFifo(const std::string& name) {
  const std::string path = testenv::testDirectory() + "/" + name;
  unlink(path.c_str());
  return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = testenv::testDirectory() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  return path;
}

TEST(ScriptFile, WhatIsNoRegularFileIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  };
  const std::string folder = testenv::testDirectory() + "/a-folder";
  mkdir(folder.c_str(), 0700);
  const Case cases[] = {
      {"an endless device", "/dev/zero", "not a regular file"},
      {"a pipe nobody writes", makeFifo("script-fifo"), "not a regular file"},
      {"a folder", folder, "not a regular file"},
      {"nothing", testenv::testDirectory() + "/no-script", "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.path.empty());
    const Clock::time_point start = Clock::now();
    PipedHost host("@" + c.path);
    // The reading of /dev/zero grew for ever, the open of a pipe never came back.
    ASSERT_TRUE(host.ends(std::chrono::seconds(10)));
    EXPECT_LT(Clock::now() - start, kASecond);
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_THAT(host.errors(), ::testing::EndsWith("Cannot read the script " + c.path + ": " + c.reason + "\n"));
  }
}

TEST(ScriptFile, IsReadAPieceAtATimeThroughTheLineChecks) {
  // A command, a line of zeros of all the size but a few bytes, two commands; the host stays.
  struct Run {
    off_t size;
    long peakKb = 0;
  };
  Run runs[] = {{2 << 20}, {300 << 20}};
  for (Run& run : runs) {
    SCOPED_TRACE(run.size);
    const SparseFile script("big-script", "page\n", run.size, "\npage\nwait 1\n");
    ASSERT_TRUE(script.ok());
    PipedHost host("@" + script.path());
    ASSERT_THAT(host.answersUntil("ok page\n", std::chrono::seconds(60)), ::testing::EndsWith("ok page\n"));
    // Every line is checked as the standard input's are: the long one is refused once its first MiB
    // is read, and the rest of it goes by as fast as the file is read.
    EXPECT_EQ(host.answersUntil("bytes\n", kASecond), "FAILED bad command: the line is longer than 1048576 bytes\n");
    EXPECT_EQ(host.answersUntil("ok wait 1\n", std::chrono::seconds(10)), "page whiteboard:\nok page\nok wait 1\n");
    run.peakKb = host.peakMemoryKb();
    EXPECT_TRUE(host.running());
  }
  // 300 MiB were never held at once (the whole file was read before the first line was looked at).
  EXPECT_LT(runs[1].peakKb - runs[0].peakKb, 16 * 1024);
}

TEST(ScriptChannel, InkFilesAreReadOnlyWhenRegularAndBoundedAndEveryFailureSaysWhy) {
  struct Case {
    const char* what;
    std::string path;
    std::string answer;  // after "ink <path>"
    // A file that reaches a bound is read up to it: that takes as long as the machine needs.
    std::chrono::seconds within = kASecond;
  };
  const auto repeated = [](const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  };
  const std::chrono::seconds kUpToABound(15);
  const SparseFile huge("huge-ink", "1,1\n", (64 << 20) + 1, "\n");
  ASSERT_TRUE(huge.ok());
  const Case cases[] = {
      {"a pipe nobody writes", makeFifo("ink-fifo"), ": not a regular file"},
      {"an endless device", "/dev/zero", ": not a regular file"},
      {"an empty file", writeFile("empty-ink", ""), ": no ink in it"},
      {"blank lines", writeFile("blank-ink", "\n  \n\t\n"), ": no ink in it"},
      {"nothing", testenv::testDirectory() + "/no-ink", ": no such file"},
      {"a word that is no point", writeFile("bad-ink", "1,2 3,4\n5,6 7\n"), ": no point x,y on line 2"},
      {"too many strokes", writeFile("many-ink", repeated("1,1\n", 20001)), ": more than 20000 strokes", kUpToABound},
      {"too many points", writeFile("long-ink", repeated("0,0 ", 2000001)), ": more than 2000000 points", kUpToABound},
      {"too large", huge.path(), ": larger than 67108864 bytes", kUpToABound},
      // Blank lines between strokes are no strokes; numbers as C reads them.
      {"two strokes", writeFile("good-ink", "10,10 +20,2e1\n\n30,30 nan,-inf\n"), ""},
  };
  PipedHost host;
  ASSERT_TRUE(host.write("page\n"));
  ASSERT_THAT(host.answersUntil("ok page\n", std::chrono::seconds(60)), ::testing::EndsWith("ok page\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.path.empty());
    const std::string command = "ink " + c.path;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(host.write(command + "\ncomponents\n"));
    const std::string expected = c.answer.empty() ? "ok " + command : "FAILED " + command + c.answer;
    EXPECT_EQ(host.answersUntil("ok components\n", c.within).substr(0, expected.size() + 1), expected + "\n");
    EXPECT_LT(Clock::now() - start, c.within);
  }
  // Only the good file left ink, and the host goes on.
  ASSERT_TRUE(host.write("components\nquit\n"));
  EXPECT_EQ(host.answersUntil("ok quit\n", kASecond), "component stroke\ncomponent stroke\nok components\nok quit\n");
  ASSERT_TRUE(host.ends(std::chrono::seconds(30)));
}

}  // namespace
