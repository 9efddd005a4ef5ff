#pragma once
// Waiting for kernel objects and window messages together, and sending with a time limit.
#include "winsys/types.h"
#include "winsys/window.h"

constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;

constexpr DWORD QS_ALLINPUT = 0x04FF;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// Waits for any of up to 63 handles or for input to the calling thread's message queue:
// WAIT_OBJECT_0 + index of a signalled handle, WAIT_OBJECT_0 + count when input waits, WAIT_TIMEOUT,
// or WAIT_FAILED (bad arguments or handles; waitAll over several handles is not supported). Every
// kind of input wakes it, whatever the mask.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask);

// Sends the message and waits up to timeoutMs for the window procedure's result. While it waits, the
// calling thread serves messages sent to its own windows (the answer reaches it that way), whatever
// the flags. Non-zero on success; 0 with ERROR_TIMEOUT when the time ran out, with
// ERROR_INVALID_WINDOW_HANDLE for a window that is gone. WM_GETTEXT carries a buffer address that
// means nothing in another process: to another process's window it fails with ERROR_NOT_SUPPORTED.
// The time runs on the process clock (winsys::clock()).
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            PDWORD_PTR result);
