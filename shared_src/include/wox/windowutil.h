#pragma once
// Window and desktop helpers.
#include <string>

#include "winsys/message_wait.h"

namespace wox {

// Shows or hides the desktop's taskbar and its start button. The taskbar belongs to the Linux desktop,
// not to any window of this system: there is none to find, so the answer is always FALSE.
BOOL showTaskbar(bool show);

// The window's text through WM_GETTEXTLENGTH and WM_GETTEXT, each with the time limit; out is emptied
// first. 0, or the error of the call that failed.
DWORD getWindowTextTimeout(HWND window, std::string& out, unsigned timeoutMs);

// Dispatches the calling thread's messages until the handle is signalled (which ends it with 0) or a
// WM_QUIT arrives (its wParam). -1 when the handle cannot be waited on.
int pumpMessagesUntil(HANDLE handle);

}  // namespace wox
