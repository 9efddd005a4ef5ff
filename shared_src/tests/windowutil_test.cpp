/*
 * Tests the window helpers: reading another window's text with a time limit, pumping messages
 * until a handle is signalled, and showing or hiding the taskbar. A hidden test window answers
 * text requests from a global string and counts the user messages it receives. A second thread
 * sends to that window to show that the pump serves sent messages as well as posted ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "wox/uthread.h"
#include "wox/windowutil.h"

namespace {

std::string windowText;     // what the test window answers
std::atomic<int> dispatched{0};

LRESULT textProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(windowText.size());
    case WM_GETTEXT:
      std::strncpy(reinterpret_cast<char*>(lParam), windowText.c_str(), wParam);
      return static_cast<LRESULT>(windowText.size());
    case WM_USER:
      ++dispatched;
      // The answer depends on the argument, so a sender can tell a real reply from a default: 5
      // gives 105.
      return static_cast<LRESULT>(wParam + 100);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND createWindow() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = textProc;
  windowClass.lpszClassName = "WoxTextWindow";
  // The result is ignored because each test comes through here and the class may be registered
  // already; creating the window then uses that registration.
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, "WoxTextWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

TEST(WindowText, ReadWithTimeLimit) {
  HWND window = createWindow();
  ASSERT_NE(window, nullptr);
  for (const std::string& text : {std::string("Pr\xC3\xA4sentation"), std::string()}) {
    windowText = text;
    // Starting from "old" shows that the text is replaced even when the window's text is empty,
    // and cleared when the call fails.
    std::string out = "old";
    EXPECT_EQ(wox::getWindowTextTimeout(window, out, 1000), 0u);
    EXPECT_EQ(out, text);
  }
  DestroyWindow(window);
  std::string out = "old";
  EXPECT_EQ(wox::getWindowTextTimeout(window, out, 1000), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(out, "");
}

// Sends to the owner's window while the owner pumps, then ends.
class Sender : public wox::UThread {
public:
  explicit Sender(HWND window) : window_(window) {}
  ~Sender() override { finish(true); }
  std::atomic<DWORD_PTR> answer{0};

protected:
  int run() override {
    DWORD_PTR result = 0;
    // A window's messages are handled on the thread that created it, so this blocks until the test
    // thread pumps. The ten-second limit keeps a pump that ignores sent messages from hanging the
    // test; answer then stays 0.
    if (SendMessageTimeoutA(window_, WM_USER, 5, 0, SMTO_BLOCK, 10000, &result)) answer = result;
    return 0;
  }

private:
  HWND window_;
};

TEST(PumpMessagesUntil, ServesMessagesUntilTheHandleIsSignalled) {
  HWND window = createWindow();
  Sender sender(window);
  ASSERT_EQ(sender.start(THREAD_PRIORITY_NORMAL), S_OK);
  // The thread's handle becomes signalled when run returns, which ends the pump with 0.
  EXPECT_EQ(wox::pumpMessagesUntil(sender.getThreadHandle()), 0);
  EXPECT_EQ(sender.answer, 105u) << "the send was served while pumping";
  DestroyWindow(window);
}

TEST(PumpMessagesUntil, QuitEndsItWithItsCodeAfterEarlierMessages) {
  HWND window = createWindow();
  // Nothing sets this event, so only the quit message can end the pump.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The counter is shared by all tests in the process, and the sender test above also raises it.
  dispatched = 0;
  PostMessageA(window, WM_USER, 0, 0);
  PostMessageA(window, WM_USER, 0, 0);
  PostQuitMessage(7);
  EXPECT_EQ(wox::pumpMessagesUntil(never), 7);
  // Both messages were posted before the quit and must be dispatched before it takes effect.
  EXPECT_EQ(dispatched, 2);
  EXPECT_EQ(wox::pumpMessagesUntil(reinterpret_cast<HANDLE>(0x7777)), -1);
  CloseHandle(never);
  DestroyWindow(window);
}

TEST(ShowTaskbar, ThereIsNoTaskbarWindowToShowOrHide) {
  for (bool show : {true, false}) {
    EXPECT_FALSE(wox::showTaskbar(show));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
}

}  // namespace
