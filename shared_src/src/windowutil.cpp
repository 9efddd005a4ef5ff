/*
 * Window helpers: reading another window's text with a time limit, and pumping messages until a
 * handle is signaled. The taskbar call does nothing but report an invalid window handle.
 */
#include "wox/windowutil.h"

#include <vector>

#include "winsys/errors.h"

namespace wox {

BOOL showTaskbar(bool) {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

DWORD getWindowTextTimeout(HWND window, std::string& out, unsigned timeoutMs) {
  out.clear();
  DWORD_PTR length = 0;
  // The limit applies to each of the two messages, so the whole call may take twice timeoutMs.
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, timeoutMs, &length)) return GetLastError();
  // Room for characters that take two bytes, as the length may count characters.
  const std::size_t size = static_cast<std::size_t>(length) * 2 + 1;
  std::vector<char> buffer(size, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer.data()), SMTO_BLOCK, timeoutMs,
                           &copied))
    return GetLastError();
  buffer.back() = '\0';  // whatever the procedure wrote
  out = buffer.data();
  return 0;
}

int pumpMessagesUntil(HANDLE handle) {
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      DispatchMessageA(&msg);
    }
    const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_FAILED) return -1;
    // The handle is signaled: the posted WM_QUIT ends the loop above with 0 after the messages
    // still queued are dispatched.
    if (woken == WAIT_OBJECT_0) PostQuitMessage(0);
  }
}

}  // namespace wox
