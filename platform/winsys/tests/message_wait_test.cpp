// Waiting for objects and messages together; sending with a time limit.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "child_process.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/message_wait.h"
#include "winsys/sync.h"

namespace {

// Split in two because a hex escape takes every hex digit that follows, and the "b" would
// otherwise join \x9C. The title is 17 bytes long, as the umlaut takes two.
constexpr char kTitle[] = "Kamera \xC3\x9C" "bersicht";

// Answers the text requests with kTitle, and WM_USER with wParam * 2.
LRESULT textProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(std::strlen(kTitle));
    case WM_GETTEXT: {
      // wParam counts the terminator as well, so at most wParam - 1 bytes are text. With the
      // 64-byte buffers used below, all 17 bytes of the title fit.
      const std::size_t n = std::min<std::size_t>(wParam - 1, std::strlen(kTitle));
      std::memcpy(reinterpret_cast<char*>(lParam), kTitle, n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_USER:
      return static_cast<LRESULT>(wParam * 2);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND createTextWindow() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = textProc;
  windowClass.lpszClassName = "TextWindow";
  RegisterClassExA(&windowClass);  // the second time: class already exists
  return CreateWindowExA(0, "TextWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A thread owning a text window; it serves its messages once `serve` is released, until told to quit.
class WindowThread {
public:
  // The window is made on the new thread because a window belongs to the thread that creates it,
  // and that thread must answer its messages. The constructor returns only once the window exists.
  WindowThread() {
    thread_ = std::thread([this] {
      HWND window = createTextWindow();
      // Stored before the promise is fulfilled, so the destructor can read it without a race.
      threadId_ = GetCurrentThreadId();
      created_.set_value(window);
      // Until serve() is called the thread owns a window but handles no messages, which is how the
      // tests get a window that does not answer.
      serve_.get_future().wait();
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      DestroyWindow(window);
    });
    window_ = created_.get_future().get();
  }
  ~WindowThread() {
    // A thread still waiting for its release would never see WM_QUIT, and the join would hang.
    serve();
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  void serve() {
    // A promise can be fulfilled only once; the flag lets a test call serve() before the
    // destructor does so again.
    if (!served_) serve_.set_value();
    served_ = true;
  }

private:
  std::thread thread_;
  std::promise<HWND> created_;
  std::promise<void> serve_;
  bool served_ = false;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
};

TEST(SendMessageTimeout, AnswersFromOwnAndOtherThreads) {
  HWND own = createTextWindow();
  WindowThread other;
  other.serve();
  // The own window is answered on this very thread, the other one by its thread's message loop;
  // both must give 21 * 2 = 42.
  for (HWND window : {own, other.window()}) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(window, WM_USER, 21, 0, SMTO_BLOCK, 5000, &result), 0);
    EXPECT_EQ(result, 42u);
    char buffer[64] = {};
    EXPECT_NE(SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK,
                                  5000, &result),
              0);
    EXPECT_STREQ(buffer, kTitle);
  }
  DestroyWindow(own);
}

TEST(SendMessageTimeout, WindowThatDoesNotAnswerInTimeFailsAndItsLateAnswerIsDropped) {
  WindowThread busy;  // does not serve yet
  {
    // The 250 ms pass on this clock, so the test does not depend on real time.
    winsys::ManualClock clock;
    winsys::ScopedClock useClock(clock);
    // A value the window procedure would not give for this request, to show that a time-out leaves
    // the result alone.
    DWORD_PTR result = 77;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutA(busy.window(), WM_USER, 1, 0, SMTO_BLOCK, 250, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(result, 77u);
  }
  busy.serve();
  // The late answer arrives on a later peek of this thread and finds nobody waiting.
  DWORD_PTR result = 0;
  // The first request would be answered with 2. Getting 10 shows that the late answer was not
  // taken for this one.
  EXPECT_NE(SendMessageTimeoutA(busy.window(), WM_USER, 5, 0, SMTO_BLOCK, 5000, &result), 0);
  EXPECT_EQ(result, 10u);
}

TEST(SendMessageTimeout, WindowThatIsGoneFails) {
  HWND window = createTextWindow();
  DestroyWindow(window);
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutA(window, WM_USER, 1, 0, SMTO_NORMAL, 100, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessageTimeout, TextBufferAddressIsNotSentToAnotherProcess) {
  HWND window = createTextWindow();
  // The buffer's address means something only in the child, so a window procedure in the parent
  // would write to the wrong memory. The call must refuse instead, and the child reports that
  // through its exit code.
  testenv::ChildProcess child([&](testenv::ChildProcess::Channel&) {
    char buffer[64] = {};
    SetLastError(0);
    const LRESULT sent = SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                                             SMTO_BLOCK, 1000, nullptr);
    return sent == 0 && GetLastError() == ERROR_NOT_SUPPORTED ? 0 : 1;
  });
  EXPECT_EQ(child.wait(), 0);
  DestroyWindow(window);
}

TEST(MsgWait, ObjectsAndQueueInput) {
  // Manual reset: once set, the event stays signalled through the later waits.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE other = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const HANDLE handles[] = {other, event};
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  // Queue input is reported as the index after the last handle, here 2.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
  MSG msg;
  // Empties the queue; a message left behind could end the next waits early.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

  std::thread setter([event] { SetEvent(event); });
  // The position in the array counts: event is the second handle, so index 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  setter.join();

  // The event is still set, yet one invalid handle fails the whole call.
  const HANDLE bad[] = {event, reinterpret_cast<HANDLE>(0x7777)};
  EXPECT_EQ(MsgWaitForMultipleObjects(2, bad, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Waiting for all handles at once is refused, even with valid ones.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
  CloseHandle(event);
  CloseHandle(other);
}

}  // namespace
