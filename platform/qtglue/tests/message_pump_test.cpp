// A thread that runs a Qt event loop serves its windows through qtglue::MessagePump.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "child_process.h"
#include "value_pipe.h"
#include "qtglue/message_pump.h"
#include "winsys/window.h"

namespace {

constexpr UINT kRequest = WM_USER + 1;
constexpr UINT kNote = WM_USER + 2;
std::atomic<int> requests{0};
std::atomic<int> notes{0};

// Runs on the thread that owns the window, whoever sends. The reply is wParam + 100, so value 1
// gives 101 and value 2 gives 102, never the 0 that requestFromHere reads as no answer yet.
LRESULT pumpedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRequest) {
    ++requests;
    return static_cast<LRESULT>(wParam + 100);
  }
  if (message == kNote) ++notes;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND createPumpedWindow() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = pumpedProc;
  windowClass.lpszClassName = "Pumped";
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, "Pumped", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

std::atomic<LRESULT> answer{0};
void keepAnswer(HWND, UINT, ULONG_PTR, LRESULT result) { answer = result; }

// Sends one request with a callback and pumps this thread's queue until the answer is back.
LRESULT requestFromHere(HWND window, WPARAM value) {
  // Zero marks a pending answer, so a window procedure that replies 0 looks like a timeout. The
  // result is -2 when sending fails and 0 when the rounds run out.
  answer = 0;
  if (!SendMessageCallbackA(window, kRequest, value, 0, keepAnswer, 0)) return -2;
  for (int i = 0; i < 5000 && answer == 0; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    winsys::waitMessageQueue(1);
  }
  return answer;
}

// User plus system time of the calling thread alone, so work done by the peer thread does not
// count.
double threadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0 +
         usage.ru_stime.tv_usec / 1000.0;
}

// Members are built in declaration order: argc and argv must exist before app, which keeps a
// reference to argc, and app before the pump. TearDown destroys the window while both still live.
struct QtLoop : testing::Test {
  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  qtglue::MessagePump pump;
  HWND window = createPumpedWindow();
  void TearDown() override { DestroyWindow(window); }
};

}  // namespace

TEST_F(QtLoop, ServesAnotherThreadAndAnotherProcessWithoutPolling) {
  LRESULT fromThread = 0;
  int fromChild = -1;
  std::thread peer;
  // A zero timer fires only once exec runs, so the requests meet a working event loop.
  QTimer::singleShot(0, [&] {
    peer = std::thread([&] {
      fromThread = requestFromHere(window, 1);
      testenv::ChildProcess child([&](testenv::ChildProcess::Channel&) { return requestFromHere(window, 2) == 102 ? 0 : 1; });
      fromChild = child.wait();
      // Stay idle for a while: the loop must sleep, not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      PostMessageA(window, kNote, 0, 0);
    });
  });
  const double cpuBefore = threadCpuMs();
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
  QTimer poll;
  // The note is posted last, after both requests and the pause, so seeing it means the peer's work
  // is done. Exit code 3 would mean the time ran out.
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (notes > 0) QCoreApplication::exit(0);
  });
  poll.start(50);
  EXPECT_EQ(app.exec(), 0);
  const double cpuUsed = threadCpuMs() - cpuBefore;
  // Joining first makes the peer's plain variables fit to read.
  peer.join();
  EXPECT_EQ(fromThread, 101);
  EXPECT_EQ(fromChild, 0);
  EXPECT_EQ(requests, 2);
  // A loop spinning through the 300 ms pause would use about that much processor time, well over
  // the limit of 150.
  EXPECT_LT(cpuUsed, 150.0) << "the event loop kept the processor busy";
}

TEST_F(QtLoop, MessagesLeftByAFilteredPeekAreHandledByTheLoop) {
  QTimer::singleShot(0, [&] {
    PostMessageA(window, kNote, 0, 0);
    MSG msg;
    // kNote is WM_USER + 2, below the range asked for, so the peek returns nothing and the loop
    // must still find the note.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP + 5, PM_REMOVE));  // leaves the note behind
  });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (notes > 0) QCoreApplication::exit(0);
  });
  poll.start(20);
  EXPECT_EQ(app.exec(), 0);
}

// A window procedure that runs a nested event loop (a modal dialog) until the next request arrives.
std::atomic<int> nestedServed{0};
// A note opens the nested loop and a request ends it with answer 7. That answer can only come
// while the note's dispatch is still unfinished, which proves the inner loop serves the queue.
LRESULT nestingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static QEventLoop* nested = nullptr;
  if (message == kNote && !nested) {
    QEventLoop loop;
    nested = &loop;
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    const int code = loop.exec();
    // Cleared before loop leaves scope, so no later request reaches a dead object.
    nested = nullptr;
    return code;
  }
  if (message == kRequest && nested) {
    ++nestedServed;
    nested->exit(0);
    return 7;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(QtLoop, ANestedLoopInsideAWindowProcedureStillServesTheQueue) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = nestingProc;
  windowClass.lpszClassName = "Nesting";
  RegisterClassExA(&windowClass);
  HWND nesting = CreateWindowExA(0, "Nesting", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  LRESULT fromThread = 0;
  std::thread peer;
  QTimer::singleShot(0, [&] {
    PostMessageA(nesting, kNote, 0, 0);  // opens the nested loop once dispatched
    peer = std::thread([&] {
      // Gives the note time to open the nested loop; a request arriving earlier would fall through
      // to DefWindowProcA.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      fromThread = requestFromHere(nesting, 0);
    });
  });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (fromThread != 0) QCoreApplication::exit(0);
  });
  poll.start(20);
  EXPECT_EQ(app.exec(), 0);
  peer.join();
  EXPECT_EQ(fromThread, 7);
  EXPECT_EQ(nestedServed, 1);
  DestroyWindow(nesting);
}

TEST_F(QtLoop, QuitMessageEndsTheLoopWithItsCode) {
  // Posted from within the loop because a quit message goes to the calling thread's own queue; 17
  // differs from the timeout's 3.
  QTimer::singleShot(0, [] { PostQuitMessage(17); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
  EXPECT_EQ(app.exec(), 17);
}
