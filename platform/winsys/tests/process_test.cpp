/*
 * Checks how command lines are split into arguments and how child processes are started, waited
 * for, terminated and reported through Win32-style handles. The splitting test is a plain table;
 * the others start real programs such as sh and cat, or query the current process. Children leave
 * their results in files under the test's own folder, which are read only after the process handle
 * is signaled. Handles from a successful start are closed by the test that got them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "test_env.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/process.h"

namespace {

using Args = std::vector<std::string>;

TEST(ProgramCommandLine, SplitsAsTheRuntimeBuildsArgv) {
  struct Case {
    const char* line;
    Args expected;
  };
  // Backslashes are special only before a quote: an even run gives half as many and the quote
  // delimits, an odd run gives half, rounded down, and a literal quote. So a\\\"b (three
  // backslashes) becomes a\"b, while c\\d keeps both. A doubled quote inside quotes gives one
  // quote, an unclosed quote runs to the end, and an empty line still gives one empty argument.
  const Case cases[] = {
      {"prog", {"prog"}},
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {"prog a  ", {"prog", "a"}},
      {R"("C:\my dir\prog" x)", {R"(C:\my dir\prog)", "x"}},
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {R"(prog a"b c"d)", {"prog", "ab cd"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog a\b c\\d)", {"prog", R"(a\b)", R"(c\\d)"}},
      {R"(prog a\"b)", {"prog", R"(a"b)"}},
      {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
      {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
      {R"(prog "a""b")", {"prog", R"(a"b)"}},
      {R"(prog "unterminated x)", {"prog", "unterminated x"}},
      {R"(prog trailing\\)", {"prog", R"(trailing\\)"}},
      {"prog x;rm -rf $HOME", {"prog", "x;rm", "-rf", "$HOME"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(winsys::splitProgramCommandLine(c.line), c.expected);
  }
}

class Process : public ::testing::Test {
protected:
  std::string dir = testenv::testDirectory();

  // Waits first, since a running process would report STILL_ACTIVE instead of its exit code. The
  // handle stays open and remains the caller's to close.
  static DWORD exitCodeAfterEnd(HANDLE process) {
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
  }
  static std::string readAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(Process, ExitCodesOfEndedProcesses) {
  struct Case {
    Args argv;
    DWORD code;
  };
  // A process ended by a signal reports 128 plus the signal number: the shell sends itself
  // SIGTERM, 15, which gives 143.
  const Case cases[] = {{{"true"}, 0}, {{"/bin/sh", "-c", "exit 7"}, 7}, {{"sh", "-c", "kill -TERM $$"}, 128 + 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    HANDLE process = winsys::startProcess(c.argv);
    ASSERT_NE(process, nullptr);
    EXPECT_NE(GetProcessId(process), 0u);
    EXPECT_EQ(exitCodeAfterEnd(process), c.code);
    EXPECT_TRUE(CloseHandle(process));
  }
}

TEST_F(Process, RunningProcessIsStillActiveUntilTerminated) {
  // Opening a fifo for reading blocks while it has no writer, so cat stays alive without any sleep
  // or timing assumption.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  HANDLE process = winsys::startProcess({"cat", fifo});  // blocks until a writer comes
  ASSERT_NE(process, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // Returns at once even with an infinite timeout, although the process is still running: it does
  // not wait for the end.
  EXPECT_EQ(WaitForInputIdle(process, INFINITE), 0u);
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(TerminateProcess(process, 99));
  // The code given to TerminateProcess is reported, not 128 plus a signal number.
  EXPECT_EQ(exitCodeAfterEnd(process), 99u);
  EXPECT_FALSE(TerminateProcess(process, 1));  // already gone: no signal to a reused pid
  CloseHandle(process);
}

TEST_F(Process, CommandLineReachesTheProgramAsArgumentsWithoutAShell) {
  const std::string out = dir + "/args";
  // The shell gets the script after -c, then the output path as $0, and the four remaining
  // arguments as "$@". printf writes one per line, so the file shows exactly where the line was
  // split. Had another shell read the line first, the semicolon would have ended the command and
  // $HOME would have been expanded.
  std::string line = R"(/bin/sh -c "printf '%s\n' \"$@\" > \"$0\"" )" + out + R"( "a b" "c\"d" x;echo $HOME)";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  // The thread handle is waited on and closed separately from the process handle; both become
  // signaled when the program ends.
  EXPECT_EQ(WaitForSingleObject(info.hThread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(exitCodeAfterEnd(info.hProcess), 0u);
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_EQ(readAll(out), "a b\nc\"d\nx;echo\n$HOME\n");
}

TEST_F(Process, WorkingDirectoryAndEnvironmentAreGivenToTheChild) {
  const std::string sub = dir + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  // The script writes to a relative path, so the file lands in sub only if the working directory
  // was set before the program ran.
  std::string line = R"(sh -c "pwd > out; printf %s \"$GREETING\" >> out")";
  // Entries end with a zero and the block with one more, which the literal's own terminator
  // supplies. PATH is listed so that the child has a search path in its new environment.
  const char environment[] = "GREETING=hi there\0PATH=/usr/bin:/bin\0";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, const_cast<char*>(environment),
                             sub.c_str(), nullptr, &info));
  EXPECT_EQ(exitCodeAfterEnd(info.hProcess), 0u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(readAll(sub + "/out"), sub + "\nhi there");
}

TEST_F(Process, StartFailuresGiveTheirErrors) {
  const std::string script = dir + "/not-executable";
  std::ofstream(script) << "#!/bin/sh\n";
  ASSERT_EQ(chmod(script.c_str(), 0600), 0);
  struct Case {
    Args argv;
    DWORD error;
  };
  // The cases cover a missing path, a name not found by searching, an existing file without
  // execute permission, and no arguments at all.
  const Case cases[] = {{{"/no/such/program"}, ERROR_FILE_NOT_FOUND},
                        {{"no-such-program-anywhere"}, ERROR_FILE_NOT_FOUND},
                        {{script}, ERROR_ACCESS_DENIED},
                        {{}, ERROR_INVALID_PARAMETER}};
  for (const Case& c : cases) {
    // Cleared so that an error left by the previous case cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(winsys::startProcess(c.argv), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  std::string line = "/no/such/program arg";
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Process, CurrentProcessPseudoHandle) {
  EXPECT_EQ(GetProcessId(GetCurrentProcess()), GetCurrentProcessId());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // This number was not obtained from any call here; it must be refused as a handle rather than
  // taken for the current process.
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x7777), &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForInputIdle(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
}

}  // namespace
