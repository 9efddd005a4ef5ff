// Windows and messages between processes: a forked child plays the peer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "../src/window_wire.h"
#include "child_process.h"
#include "value_pipe.h"
#include "test_env.h"
#include "window_fixture.h"
#include "winsys/errors.h"
#include "winsys/process_liveness.h"
#include "winsys/runtime.h"
#include "winsys/window.h"

using namespace windowtest;
using testenv::ChildProcess;
using testenv::ValuePipe;

namespace {

constexpr UINT kStop = WM_USER + 99;
constexpr UINT kReport = WM_USER + 50;  // the child writes wParam + lParam to the pipe

// Set by serveWindow in the child before its window exists, so childProc finds it when a kReport
// arrives. The parent's copy stays null.
ValuePipe* childReports = nullptr;

// Answers wParam * 2 where testProc answers wParam + 1, so a result tells which procedure ran: 21
// gives 42 here and would give 22 there.
LRESULT childProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Makes GetMessageA return 0 in serveWindow, which ends its loop and lets the child exit with 0.
  if (message == kStop) PostQuitMessage(0);
  if (message == kReport) childReports->send(static_cast<std::uint32_t>(wParam + lParam));
  return message >= WM_USER ? static_cast<LRESULT>(wParam * 2) : DefWindowProcA(window, message, wParam, lParam);
}

HWND createChildWindow() {
  registerClass("ChildWindow", childProc);
  return createWindowOf("ChildWindow");
}

// A child that owns one window, reports its id and serves it until told to stop.
int serveWindow(ValuePipe& pipe) {
  childReports = &pipe;
  HWND window = createChildWindow();
  if (!window) return 2;
  // Sent only once the window exists, so a parent that has received the id can use it right away.
  pipe.send(hwndId(window));
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  return 0;
}

// Connects to a window socket by hand, as a peer that does not follow the rules would.
int rawConnect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // SOCK_SEQPACKET keeps packet boundaries: one send arrives as one packet, and a frame that is a
  // byte short is seen as short instead of being joined with later bytes.
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Puts an end to waiting for a silent peer: after five seconds recv fails and rawExchange
  // answers 3.
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// What a raw peer sees after writing bytes: 1 a reply frame, 2 the connection closed, 3 nothing.
int rawExchange(const std::string& path, const void* bytes, size_t length) {
  const int fd = rawConnect(path);
  // 4 means that no connection came about, which keeps a path that cannot be reached apart from a
  // peer that hangs up.
  if (fd < 0) return 4;
  // MSG_NOSIGNAL turns a connection that is already closed into an error; otherwise SIGPIPE would
  // kill the child before it could return 2.
  if (::send(fd, bytes, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
    ::close(fd);
    return 2;
  }
  winsys::wire::Frame answer{};
  const ssize_t n = ::recv(fd, &answer, sizeof answer, 0);
  ::close(fd);
  if (n == static_cast<ssize_t>(sizeof answer) && answer.kind == winsys::wire::kReply) return 1;
  // A closed connection shows up as an end of stream or as a reset; both count as dropped.
  if (n == 0 || (n < 0 && errno == ECONNRESET)) return 2;
  return 3;
}

}  // namespace

TEST(WindowAcrossProcesses, SendPostAndQuit) {
  ValuePipe pipe;
  ChildProcess child([&](ChildProcess::Channel&) { return serveWindow(pipe); });
  std::uint32_t id = 0;
  ASSERT_TRUE(pipe.receive(id));
  const HWND window = hwndFromId(id);
  EXPECT_TRUE(IsWindow(window));

  // The log lives as long as the process and keeps entries from earlier tests, so progress is
  // measured against its size now.
  const size_t before = completions().size();
  ASSERT_TRUE(SendMessageCallbackA(window, WM_USER + 1, 21, 0, recordCompletion, 9));
  // The reply comes back through this thread's message handling, so the test has to pump until the
  // callback has run. The child's procedure makes 42 of 21, and the 9 comes back as the callback's
  // data.
  ASSERT_TRUE(pumpMessagesUntil([&] { return completions().size() > before; }));
  EXPECT_EQ(completions().back().lParam, 42);
  EXPECT_EQ(completions().back().wParam, 9u);
  EXPECT_EQ(completions().back().window, window);

  // A post brings no result back, so the child's procedure reports 1000 + 234 through the pipe.
  ASSERT_TRUE(PostMessageA(window, kReport, 1000, 234));
  std::uint32_t reported = 0;
  ASSERT_TRUE(pipe.receive(reported));
  EXPECT_EQ(reported, 1234u);

  ASSERT_TRUE(PostMessageA(window, kStop, 0, 0));
  // Waiting for the exit first makes sure that the owner is gone when IsWindow is asked.
  EXPECT_EQ(child.wait(), 0);
  EXPECT_FALSE(IsWindow(window));
}

// The process behind another process's window is known (its thread is not): a caller can tell a
// peer held by a signal, which would answer nothing, from one that is slow.
TEST(WindowAcrossProcesses, TheProcessOfAnotherProcesssWindowIsKnown) {
  ValuePipe pipe;
  ChildProcess child([&](ChildProcess::Channel&) { return serveWindow(pipe); });
  std::uint32_t id = 0;
  ASSERT_TRUE(pipe.receive(id));
  const HWND window = hwndFromId(id);
  DWORD process = 0;
  // 0 stands for the unknown thread; the process is still filled in.
  EXPECT_EQ(GetWindowThreadProcessId(window, &process), 0u);
  EXPECT_EQ(process, static_cast<DWORD>(child.pid()));

  ASSERT_EQ(kill(child.pid(), SIGSTOP), 0);
  siginfo_t stopped{};
  // kill may return before the child has stopped, so wait for the stop itself. WNOWAIT leaves the
  // child's state to be collected by a later wait.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child.pid()), &stopped, WSTOPPED | WNOWAIT), 0);
  EXPECT_TRUE(IsWindow(window)) << "a stopped process's window still takes connections";
  EXPECT_TRUE(winsys::processStopped(process));
  // The child must run again before it can serve the kStop below; otherwise the wait for its exit
  // would not end.
  ASSERT_EQ(kill(child.pid(), SIGCONT), 0);
  EXPECT_FALSE(winsys::processStopped(process));

  ASSERT_TRUE(PostMessageA(window, kStop, 0, 0));
  EXPECT_EQ(child.wait(), 0);
  // Cleared so that the id found while the child lived cannot linger; the call may store 0 or
  // leave the variable alone.
  process = 0;
  GetWindowThreadProcessId(window, &process);
  EXPECT_EQ(process, 0u);
}

TEST(WindowAcrossProcesses, DeadPeerFailsAtOnce) {
  ValuePipe pipe;
  ChildProcess child([&](ChildProcess::Channel&) {
    HWND window = createChildWindow();
    pipe.send(hwndId(window));
    return 0;  // leaves its socket file behind, as a crash would
  });
  std::uint32_t id = 0;
  ASSERT_TRUE(pipe.receive(id));
  // The child must be dead before the clock starts, so that only the calls on its window are
  // timed.
  child.wait();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendMessageCallbackA(hwndFromId(id), WM_USER, 0, 0, recordCompletion, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageA(hwndFromId(id), WM_USER, 0, 0));
  EXPECT_FALSE(IsWindow(hwndFromId(id)));
  // One limit for all the calls above: a dead owner has to be noticed from its socket, not by
  // running into a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(WindowAcrossProcesses, PeerDyingBeforeItServesCompletesWithMinusOne) {
  ValuePipe pipe;
  ChildProcess child([&](ChildProcess::Channel&) {
    HWND window = createChildWindow();
    pipe.send(hwndId(window));
    pause();  // never peeks
    return 0;
  });
  std::uint32_t id = 0;
  ASSERT_TRUE(pipe.receive(id));
  const size_t before = completions().size();
  // Succeeds because the child is alive and its socket takes the connection, though nobody there
  // will serve the message. The failure can therefore only arrive later, through the callback.
  ASSERT_TRUE(SendMessageCallbackA(hwndFromId(id), WM_USER, 0, 0, recordCompletion, 0));
  // Ends the child with the send still open; the lost connection is what turns into the result -1.
  child.kill();
  child.wait();
  ASSERT_TRUE(pumpMessagesUntil([&] { return completions().size() > before; }, 2000));
  EXPECT_EQ(completions().back().lParam, -1);
}

TEST(WindowAcrossProcesses, ForkedChildPostsToItsParentsWindow) {
  HWND window = createTestWindow();
  const size_t before = calls().size();
  // The child uses the handle value it inherited and passes on through its exit code whether the
  // post was accepted. The message itself waits until the parent pumps.
  ChildProcess child([&](ChildProcess::Channel&) { return PostMessageA(window, WM_USER + 3, 3, 4) ? 0 : 1; });
  EXPECT_EQ(child.wait(), 0);
  ASSERT_TRUE(pumpMessagesUntil([&] { return calls().size() > before; }));
  EXPECT_EQ(calls().back().message, WM_USER + 3u);
  EXPECT_EQ(calls().back().lParam, 4);
  EXPECT_TRUE(IsWindow(window));  // the child did not take the window with it
  DestroyWindow(window);
}

TEST(WindowAcrossProcesses, MalformedFramesDropTheConnectionUnserved) {
  HWND window = createTestWindow();
  const DWORD id = hwndId(window);
  using winsys::wire::Frame;
  // expected is rawExchange's code: 1 for a reply, 2 for a dropped connection. Each bad row
  // differs from the first in a single point, its length, window id or kind, so a drop can be
  // pinned on that point.
  struct Case {
    const char* what;
    Frame frame;
    size_t length;
    int expected;
  } cases[] = {
      {"well-formed send", Frame{winsys::wire::kSend, id, WM_USER + 4, 0, 1, 0, 7}, sizeof(Frame), 1},
      {"short packet", Frame{winsys::wire::kSend, id, WM_USER + 4, 0, 1, 0, 7}, sizeof(Frame) - 1, 2},
      {"another window", Frame{winsys::wire::kSend, id + 1, WM_USER + 4, 0, 1, 0, 7}, sizeof(Frame), 2},
      {"reply to a window", Frame{winsys::wire::kReply, id, WM_USER + 4, 0, 1, 0, 7}, sizeof(Frame), 2},
      {"unknown kind", Frame{77, id, WM_USER + 4, 0, 1, 0, 7}, sizeof(Frame), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = calls().size();
    ValuePipe pipe;
    // Runs in a child because rawExchange blocks until it is answered, while this thread has to
    // pump to give the answer.
    ChildProcess child([&](ChildProcess::Channel&) { return rawExchange(winsys::windowSocketPath(id), &c.frame, c.length); });
    testenv::pumpMessagesFor(100);
    EXPECT_EQ(child.wait(), c.expected);
    // A dropped frame must not have reached the procedure either, so only the well-formed one adds
    // a call.
    EXPECT_EQ(calls().size(), before + (c.expected == 1 ? 1 : 0));
  }
  DestroyWindow(window);
}

TEST(WindowAcrossProcesses, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  HWND window = createTestWindow();
  const DWORD id = hwndId(window);
  const std::string runtime = winsys::runtimeDirectory();
  const std::string path = winsys::windowSocketPath(id);
  const winsys::wire::Frame frame{winsys::wire::kSend, id, WM_USER + 5, 0, 1, 0, 7};
  // Open the path on purpose, so that only the peer check stands between the other user and us.
  {
    // The other user needs 0711 to pass through the folders and 0666 to connect to the socket.
    // Without both, rawExchange would return 4 and the peer check would not be reached.
    const testenv::ScopedOpenFolders open(runtime, 0711);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const size_t before = calls().size();
    struct Case {
      bool otherUser;
      int expected;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
      ChildProcess child([&](ChildProcess::Channel&) {
        // The group goes first, since a process that has given up root may no longer change it. 5
        // is none of rawExchange's codes, so a failed switch stands out.
        if (c.otherUser && (setgid(65534) != 0 || setuid(65534) != 0)) return 5;
        return rawExchange(path, &frame, sizeof frame);
      });
      testenv::pumpMessagesFor(100);
      EXPECT_EQ(child.wait(), c.expected) << (c.otherUser ? "other user" : "same user");
    }
    // Two exchanges, but only the one from our own user reached the procedure.
    EXPECT_EQ(calls().size(), before + 1);
  }
  DestroyWindow(window);
}

TEST(WindowAcrossProcesses, ThreadIdsAreTheKernelsAlsoAfterFork) {
  const DWORD parent = GetCurrentThreadId();
  EXPECT_EQ(parent, static_cast<DWORD>(getpid()));  // the test runs on the main thread
  ChildProcess child([&](ChildProcess::Channel&) {
    // An id remembered from before the fork would still be the parent's; the child's main thread
    // has to get its own, equal to its new pid.
    const DWORD own = GetCurrentThreadId();
    return own == static_cast<DWORD>(getpid()) && own != parent ? 0 : 1;
  });
  EXPECT_EQ(child.wait(), 0);
}

// Objects with static storage may still use windows when the process exits.
struct WindowsAtExit {
  // Stays null until the child sets it, and the destructor does nothing without it.
  ValuePipe* report = nullptr;
  ~WindowsAtExit() {
    if (!report) return;
    HWND window = createTestWindow();
    MSG msg{};
    const bool posted = window && PostMessageA(window, WM_USER + 6, 6, 0);
    const bool peeked = PeekMessageA(&msg, window, 0, 0, PM_REMOVE) && msg.wParam == 6;
    // Sends 1 only if the window was created, its message posted and fetched again, and the window
    // destroyed; a failure at any step sends 0.
    report->send(posted && peeked && DestroyWindow(window) ? 1 : 0);
  }
};

TEST(WindowAcrossProcesses, StaticDestructorsMayStillUseWindows) {
  ValuePipe pipe;
  ChildProcess child([&](ChildProcess::Channel&) {
    // Constructed before the window call below, so it is destroyed after any static object which
    // that call is the first to construct.
    static WindowsAtExit atExit;
    createTestWindow();  // the main thread's queue exists and ends before static destructors run
    atExit.report = &pipe;
    // Runs the static destructors, atExit's among them. It does not come back, so the return below
    // only gives the lambda its result type.
    std::exit(0);
    return 1;
  });
  std::uint32_t reported = 0;
  // The value is sent from the destructor, so receiving it shows that the destructor ran during
  // exit.
  ASSERT_TRUE(pipe.receive(reported));
  EXPECT_EQ(reported, 1u);
  EXPECT_EQ(child.wait(), 0);
}
