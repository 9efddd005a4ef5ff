/*
 * Registers the window class on first use and ties each window to its frame through the
 * GWLP_USERDATA slot, which frameProcedure reads to forward messages.
 */
#include "frame_window.h"

#include "main_frame.h"

namespace memo {

namespace {
constexpr const char* kFrameWindowClass = "ZamoPlayerMainFrame";

LRESULT frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* frame = reinterpret_cast<MainFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The slot is still empty while CreateWindowExA runs, so messages sent during creation get the
  // default handling.
  if (frame) return frame->windowProc(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerFrameClass() {
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = frameProcedure;
    windowClass.lpszClassName = kFrameWindowClass;
    return RegisterClassExA(&windowClass) != 0;
  }();
  return registered;
}
}  // namespace

HWND createFrameWindow(MainFrame* frame) {
  if (!registerFrameClass()) return nullptr;
  HWND window = CreateWindowExA(0, kFrameWindowClass, "ZamoPlayer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
  return window;
}

void destroyFrameWindow(HWND window) {
  if (!window) return;
  // Emptied first, so that messages arriving during destruction no longer reach the frame.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

}  // namespace memo
