// Windows and messages within one process: classes, posting, peeking, sending across threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "window_fixture.h"
#include "winsys/errors.h"
#include "winsys/utf16.h"
#include "winsys/window.h"

using namespace windowtest;

namespace {

// lstat looks at the path itself and follows no link. Any failure counts as absent.
bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Runs a thread that owns one test window and peeks only when told to.
class WindowThread {
public:
  WindowThread() {
    // Started in the body, not in the initialiser list: thread_ is the first member, and the
    // lambda uses ready_, stop_ and pumps_, which are initialised after it. The window is created
    // inside the lambda because it belongs to the thread that creates it.
    thread_ = std::thread([this] {
      window_ = createTestWindow();
      // Comes after the store to window_, and the constructor waits for it, so window() has its
      // value as soon as the object exists.
      ready_.set_value();
      while (!stop_) {
        if (pumps_ > 0) {
          MSG msg;
          while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
          // Counted down only after the queue has been drained, so pumpOnce cannot return while
          // messages are still being dispatched.
          --pumps_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    ready_.get_future().wait();
  }
  // Adds no last peek: unless a pump is pending, input still waiting is left unserved. A test
  // below relies on this to let a window vanish with a send open.
  ~WindowThread() {
    stop_ = true;
    thread_.join();
  }
  HWND window() const { return window_; }
  // Blocks until the owner has finished the round, so the caller can check its effects straight
  // away.
  void pumpOnce() {
    ++pumps_;
    while (pumps_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

private:
  std::thread thread_;
  std::promise<void> ready_;
  std::atomic<bool> stop_{false};
  std::atomic<int> pumps_{0};
  HWND window_ = nullptr;
};

}  // namespace

TEST(WindowClass, RegisteredOncePerNameWithoutRegardToCase) {
  EXPECT_NE(registerClass("CaseClass", testProc), 0);
  EXPECT_EQ(registerClass("CASECLASS", testProc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  EXPECT_EQ(createWindowOf("NoSuchClass"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // Creation looks the name up without regard to case as well.
  HWND window = createWindowOf("caseclass");
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
}

TEST(WindowClass, WideFunctionsReachTheSameClass) {
  // The last letter is outside ASCII, so the narrow creation below finds the class only if its
  // name is read as UTF-8.
  const std::u16string name = winsys::utf8ToUtf16("WideClass\xC3\xA4");
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = testProc;
  windowClass.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassExW(&windowClass), 0);
  HWND window = createWindowOf("WideClass\xC3\xA4");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(PostMessageW(window, WM_USER + 7, 1, 2));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // Dispatching returns the procedure's result: testProc makes 2 of wParam 1.
  EXPECT_EQ(DispatchMessageW(&msg), 2);
  DestroyWindow(window);
}

// Answering -1 to WM_CREATE calls the creation off, so CreateWindowExA gives null.
LRESULT refuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return message == WM_CREATE ? -1 : DefWindowProcA(window, message, wParam, lParam);
}

TEST(Window, CreationRefusedByItsProcedureGivesNoWindow) {
  ASSERT_NE(registerClass("Refusing", refuseCreation), 0);
  EXPECT_EQ(createWindowOf("Refusing"), nullptr);
}

TEST(Window, HandlesAreDistinctNonZero32BitIdsBackedBySockets) {
  std::set<DWORD> ids;
  std::vector<HWND> windows;
  // All 50 windows are alive together, so the size of the set shows that no id is shared between
  // live windows.
  for (int i = 0; i < 50; ++i) {
    HWND window = createTestWindow();
    ASSERT_NE(window, nullptr);
    const DWORD id = hwndId(window);
    EXPECT_NE(id, 0u);
    // The top bit stays clear, so the id is also positive as a signed 32-bit number.
    EXPECT_LE(id, 0x7FFFFFFFu);
    EXPECT_EQ(hwndFromId(id), window);
    EXPECT_TRUE(exists(winsys::windowSocketPath(id)));
    ids.insert(id);
    windows.push_back(window);
  }
  EXPECT_EQ(ids.size(), 50u);
  for (HWND window : windows) {
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    // The id can still be taken from the dead handle, which allows checking that the socket file
    // went with the window.
    EXPECT_FALSE(exists(winsys::windowSocketPath(hwndId(window))));
  }
  EXPECT_FALSE(DestroyWindow(windows.front()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(Window, OnlyTheOwningThreadDestroysIt) {
  // The window belongs to the same process but another thread, so the refusal is about the thread.
  // The error is access denied, not an invalid handle, because the window does exist.
  WindowThread owner;
  EXPECT_FALSE(DestroyWindow(owner.window()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(owner.window(), &process), GetCurrentThreadId());
  EXPECT_EQ(process, static_cast<DWORD>(getpid()));
}

TEST(Window, WindowDataFields) {
  HWND window = createTestWindow();
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&testProc));
  // Returns the previous value, so 0 here is the untouched field and no failure.
  EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 42);
  DestroyWindow(window);
  // The field held 42 a moment ago, so this 0 means failure, and the last error tells why.
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(MessageQueue, PeekFiltersByWindowAndRangeAndRemovesOnlyWhenAsked) {
  HWND a = createTestWindow();
  HWND b = createTestWindow();
  PostMessageA(a, WM_USER + 1, 1, 0);
  PostMessageA(b, WM_USER + 2, 2, 0);
  PostMessageA(nullptr, WM_USER + 3, 3, 0);
  // The filter value -1 selects messages posted without a window. The cast through LONG_PTR widens
  // it to the full size of a handle.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
  struct Case {
    HWND window;
    UINT min, max;
    bool found;
    WPARAM wParam;
  } cases[] = {
      {nullptr, 0, 0, true, 1},                    // everything: the oldest
      {b, 0, 0, true, 2},                          // that window only
      {threadOnly, 0, 0, true, 3},                 // thread messages only
      {nullptr, WM_USER + 2, WM_USER + 3, true, 2},  // a range
      {a, WM_USER + 2, WM_USER + 3, false, 0},     // window and range exclude each other
      {nullptr, WM_APP, WM_APP + 10, false, 0},
  };
  for (const Case& c : cases) {
    MSG msg{};
    // PM_NOREMOVE leaves all three messages queued, so no row depends on the ones before it. A
    // range of 0 to 0 means no range filter.
    EXPECT_EQ(PeekMessageA(&msg, c.window, c.min, c.max, PM_NOREMOVE) != 0, c.found);
    if (c.found) {
      EXPECT_EQ(msg.wParam, c.wParam);
    }
  }
  MSG msg{};
  // Takes the newest message from behind the two older ones, which must both survive: three
  // posted, one removed, two left.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  int left = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ++left;
  EXPECT_EQ(left, 2);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(MessageQueue, QuitComesAfterPostedMessagesAndMatchesEveryRange) {
  HWND window = createTestWindow();
  // Asked for before the post below, yet delivered after it: quitting is held back until no posted
  // message matches.
  PostQuitMessage(7);
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg{};
  // Nothing posted lies in this range, so the quit shows through although WM_USER is still queued.
  // PM_NOREMOVE keeps it for the loop calls below.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP + 5, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  // GetMessageA returns FALSE for WM_QUIT, which is what ends a message loop; the exit code 7
  // travels in wParam.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  // The quit is delivered once and then gone.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

TEST(MessageQueue, ThreadMessagesReachOnlyLiveQueues) {
  MSG msg{};
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread now has a queue
  EXPECT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 5, 6));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 5u);
  EXPECT_EQ(msg.lParam, 6);
  // Linux thread ids stay far below this number, so no queue can belong to it.
  EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(SendMessageCallback, OwnThreadWindowRunsProcedureAndCallbackAtOnce) {
  HWND window = createTestWindow();
  const size_t before = completions().size();
  ASSERT_TRUE(SendMessageCallbackA(window, WM_USER + 9, 41, 0, recordCompletion, 77));
  // Checked without any peek in between: the callback has run before the call returned, with 41 +
  // 1 as result and 77 as its data.
  ASSERT_EQ(completions().size(), before + 1);
  EXPECT_EQ(completions().back().lParam, 42);
  EXPECT_EQ(completions().back().wParam, 77u);
  DestroyWindow(window);
}

TEST(SendMessageCallback, ServedOnlyWhileTheOwnerPeeksAndAnsweredOnlyWhileTheSenderPeeks) {
  WindowThread owner;
  const size_t callsBefore = calls().size();
  ASSERT_TRUE(SendMessageCallbackA(owner.window(), WM_USER + 10, 9, 0, recordCompletion, 5));
  // Gives the owner time to serve the message too early, which the next check would notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls().size(), callsBefore);  // the owner has not peeked yet

  owner.pumpOnce();
  ASSERT_EQ(calls().size(), callsBefore + 1);
  EXPECT_NE(calls().back().thread, GetCurrentThreadId());  // served on the owner's thread
  // The owner has answered by now, but the callback belongs to the sending thread and waits for
  // that thread to peek.
  const size_t completionsBefore = completions().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(completions().size(), completionsBefore);  // this thread has not peeked yet

  MSG msg;
  // Finds no message, since a reply is not one, yet the peek runs the callback on this thread. The
  // result is 9 + 1.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(completions().size(), completionsBefore + 1);
  EXPECT_EQ(completions().back().lParam, 10);
  EXPECT_EQ(completions().back().thread, GetCurrentThreadId());
}

TEST(SendMessageCallback, GoneWindowFailsAtOnceAndVanishingOneCompletesWithMinusOne) {
  HWND gone = createTestWindow();
  DestroyWindow(gone);
  EXPECT_FALSE(SendMessageCallbackA(gone, WM_USER, 0, 0, recordCompletion, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));

  const size_t before = completions().size();
  {
    WindowThread owner;
    // Accepted because the window is still alive. The closing brace then ends the owner with the
    // send open, and the callback gets -1 once this thread pumps.
    ASSERT_TRUE(SendMessageCallbackA(owner.window(), WM_USER, 0, 0, recordCompletion, 3));
  }  // the owner ends without serving
  ASSERT_TRUE(pumpMessagesUntil([&] { return completions().size() > before; }));
  EXPECT_EQ(completions().back().lParam, -1);
}

TEST(MessageQueue, WaitReturnsAsSoonAsInputArrives) {
  MSG msg;
  // Creates this thread's queue before the poster starts; without one the post could be refused.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  const DWORD self = GetCurrentThreadId();
  std::thread poster([self] {
    // The delay lets the wait below begin before the message arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageA(self, WM_USER, 0, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  winsys::waitMessageQueue(10000);
  const auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  // Far below the limit of 10000 given to the wait, so running into that limit cannot pass for a
  // wake-up.
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  // Input left behind by a filtered peek does not wake the next wait, but keeps the queue pending.
  PostMessageA(nullptr, WM_USER, 0, 0);
  // The filter does not match, so the message stays queued, but the peek has now seen it and it no
  // longer counts as new input.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_TRUE(winsys::messageQueuePending());
  const auto again = std::chrono::steady_clock::now();
  winsys::waitMessageQueue(50);
  // Slightly less than the 50 asked for, to allow for timer rounding. An early wake-up by the old
  // message would fall well short of it.
  EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(45));
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(winsys::messageQueuePending());
}
