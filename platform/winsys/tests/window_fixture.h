#pragma once
// A window class for tests: its procedure records what it gets and answers wParam + 1.
#include <mutex>
#include <vector>

#include "pump_messages.h"
#include "winsys/window.h"

namespace windowtest {

using testenv::pumpMessagesUntil;

struct Call {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;  // for completions: the result
  DWORD thread;
};

struct Log {
  std::mutex mutex;
  std::vector<Call> calls;
  std::vector<Call> completions;
};

inline Log& log() {
  static Log instance;
  return instance;
}

inline std::vector<Call> calls() {
  std::lock_guard<std::mutex> lock(log().mutex);
  return log().calls;
}

inline std::vector<Call> completions() {
  std::lock_guard<std::mutex> lock(log().mutex);
  return log().completions;
}

inline LRESULT testProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < WM_USER) return DefWindowProcA(window, message, wParam, lParam);
  std::lock_guard<std::mutex> lock(log().mutex);
  log().calls.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
  return static_cast<LRESULT>(wParam + 1);
}

// The callback's data goes to wParam, the result to lParam.
inline void recordCompletion(HWND window, UINT message, ULONG_PTR data, LRESULT result) {
  std::lock_guard<std::mutex> lock(log().mutex);
  log().completions.push_back({window, message, data, result, GetCurrentThreadId()});
}

inline ATOM registerClass(const char* name, WNDPROC proc) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = name;
  return RegisterClassExA(&windowClass);
}

inline HWND createWindowOf(const char* className) {
  return CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

inline HWND createTestWindow() {
  registerClass("TestWindow", testProc);  // the second time: class already exists
  return createWindowOf("TestWindow");
}

}  // namespace windowtest
