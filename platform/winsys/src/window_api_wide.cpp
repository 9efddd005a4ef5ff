// The wide-character window functions: names are converted, everything else is shared.
#include "winsys/utf16.h"
#include "winsys/window.h"

namespace {

// A null name stays null.
std::string narrow(LPCWSTR text) { return text ? winsys::utf16ToUtf8(text) : std::string(); }

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  // The null goes on to the narrow function, which sets the last error.
  if (!windowClass) return RegisterClassExA(nullptr);
  // Both strings must live until RegisterClassExA returns, because the structure below only points
  // into them.
  const std::string className = narrow(windowClass->lpszClassName);
  const std::string menuName = narrow(windowClass->lpszMenuName);
  // From here on this variable hides the function narrow, so the names have to be converted before
  // it.
  WNDCLASSEXA narrow{sizeof(WNDCLASSEXA),
                     windowClass->style,
                     windowClass->lpfnWndProc,
                     windowClass->cbClsExtra,
                     windowClass->cbWndExtra,
                     windowClass->hInstance,
                     windowClass->hIcon,
                     windowClass->hCursor,
                     windowClass->hbrBackground,
                     windowClass->lpszMenuName ? menuName.c_str() : nullptr,
                     windowClass->lpszClassName ? className.c_str() : nullptr,
                     windowClass->hIconSm};
  return RegisterClassExA(&narrow);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  const std::string name = narrow(className);
  // Null is passed on as null, not as the empty string that narrow gives, so the narrow function
  // can reject it.
  return UnregisterClassA(className ? name.c_str() : nullptr, instance);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const std::string narrowClass = narrow(className);
  const std::string narrowName = narrow(windowName);
  // A null class name stays null and is refused, while a null window name arrives as an empty
  // string. WM_CREATE carries a CREATESTRUCTA with these converted names, even for windows created
  // here; its name pointers last only for this call.
  return CreateWindowExA(exStyle, className ? narrowClass.c_str() : nullptr, narrowName.c_str(), style, x, y, width,
                         height, parent, menu, instance, param);
}

// Both forms reach the same fields, so a procedure set through one is the one that the other
// reads.
LONG_PTR GetWindowLongPtrW(HWND window, int index) { return GetWindowLongPtrA(window, index); }
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) { return SetWindowLongPtrA(window, index, value); }
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
// wParam and lParam pass unchanged: text they point to is not converted.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam);
}
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageA(threadId, message, wParam, lParam);
}
// The callback gets the procedure's result as it is, with no conversion either.
BOOL SendMessageCallbackW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data) {
  return SendMessageCallbackA(window, message, wParam, lParam, callback, data);
}
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOptions) {
  return PeekMessageA(msg, window, filterMin, filterMax, removeOptions);
}
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  return GetMessageA(msg, window, filterMin, filterMax);
}
LRESULT DispatchMessageW(const MSG* msg) { return DispatchMessageA(msg); }
