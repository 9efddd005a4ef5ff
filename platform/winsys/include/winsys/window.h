#pragma once
// Windows and messages.
//
// A window is a listening SOCK_SEQPACKET socket in the runtime folder; its handle carries a non-zero
// 32-bit id that is unique among the user's processes. Every thread that uses windows has a message
// queue holding posted messages, messages sent to its windows by other threads and processes, and
// the completion callbacks of its own sends. Sent messages and callbacks are served only while the
// owning thread peeks or gets messages, so window procedures always run on the window's own thread.
// Peers of another user are refused.
#include <string>

#include "winsys/types.h"

struct HWND__;
using HWND = HWND__*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using SENDASYNCPROC = void (*)(HWND, UINT, ULONG_PTR, LRESULT);
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;
using ATOM = WORD;

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// PeekMessage options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Window-data indexes.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_USERDATA = -21;

// Window errors.
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

// A handle from its 32-bit id and back.
inline HWND hwndFromId(DWORD id) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(id)); }
inline DWORD hwndId(HWND window) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window)); }

DWORD GetCurrentThreadId();

// Class names compare without regard to case. A second registration of a name fails with
// ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Windows are never shown; position, size and style are kept only as given. The window procedure gets
// WM_CREATE (returning -1 fails the creation) and, from DestroyWindow, WM_DESTROY.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owning thread may destroy a window (else ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND window);
// True for a live window of any of the user's processes.
BOOL IsWindow(HWND window);
// The owning thread of a window of this process (0 for other processes' windows); the process id is
// answered for windows of this process.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A null window posts to the calling thread's queue.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Threads of this process only.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Queues the message for the window's thread and returns at once. The callback runs with the window
// procedure's result inside a later PeekMessage/GetMessage of the calling thread. For a window of the
// calling thread the procedure and then the callback run before the call returns. A window that is
// gone fails at once with ERROR_INVALID_WINDOW_HANDLE; one that goes away (or whose thread ends)
// before serving the message completes it with the result -1.
BOOL SendMessageCallbackA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data);
BOOL SendMessageCallbackW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                          ULONG_PTR data);

// Serves the sent messages and completion callbacks that are waiting, then looks for a posted message
// of the window (null: any; (HWND)-1: thread messages only) in the range (0, 0: all). WM_QUIT matches
// every range and comes after the other posted messages.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOptions);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeOptions);
// Waits for a posted message, serving sent messages meanwhile. 0 for WM_QUIT, else non-zero.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Waits until new input reaches the calling thread's queue.
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

namespace winsys {

// The calling thread's queue as a file descriptor: readable while input waits for a peek. An event
// loop watches it and pumps with PeekMessage; after a peek with a filter it may stay unreadable while
// messages outside the filter wait: messageQueuePending() tells, wakeMessageQueue() makes it readable.
int messageQueueFd();
bool messageQueuePending();
void wakeMessageQueue();

// Waits up to timeoutMs for new input to the calling thread's queue; returns at once when some
// arrives. Under a test clock (winsys::ScopedClock) the time passes on that clock instead.
void waitMessageQueue(DWORD timeoutMs);

// The socket path of a window id (for tests that play a misbehaving peer).
std::string windowSocketPath(DWORD windowId);

}  // namespace winsys
