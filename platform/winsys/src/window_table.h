#pragma once
// The process-wide records of window classes and of the windows that this process's threads own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winsys/window.h"

namespace winsys::detail {

class ThreadQueue;

struct WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
};

struct WindowRecord {
  DWORD id = 0;
  DWORD thread = 0;
  std::weak_ptr<ThreadQueue> queue;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  LONG_PTR userData = 0;
};

// Class names compare without regard to case.
bool registerWindowClass(const WindowClass& windowClass);
bool unregisterWindowClass(const std::string& name);
std::optional<WindowClass> findWindowClass(const std::string& name);

void insertWindow(const WindowRecord& record);
void eraseWindow(DWORD id);
std::optional<WindowRecord> findWindow(DWORD id);
// Reads or changes one window-data field (GWLP_*); the old value, or nullopt for an unknown window.
std::optional<LONG_PTR> windowLong(DWORD id, int index);
std::optional<LONG_PTR> setWindowLong(DWORD id, int index, LONG_PTR value);
std::vector<DWORD> windowsOfThread(DWORD thread);
// Removes the native window a window had published (when the window goes).
void withdrawNativeWindow(DWORD windowId);

// Runs a window's procedure (looked up at the call, so that a replaced procedure takes effect);
// nullopt when the window is gone.
std::optional<LRESULT> callWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace winsys::detail
