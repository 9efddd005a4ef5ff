#pragma once
// The window messages of the inter-process transport (WM_APP + 500 to WM_APP + 505).
#include "winsys/window.h"

namespace wox {

constexpr UINT WM_INTERPROC_POST = 0x81F4;          // posted; wParam and lParam free for the caller
constexpr UINT WM_INTERPROC_DATA = 0x81F5;          // sent; section size, sender's thread id
constexpr UINT WM_INTERPROC_TEXT = 0x81F6;          // sent; section size, sender's thread id
constexpr UINT WM_INTERPROC_REQUEST_DATA = 0x81F7;  // sent; section size, sender's thread id
constexpr UINT WM_INTERPROC_REQUEST_TEXT = 0x81F8;  // sent; section size, sender's thread id
constexpr UINT WM_INTERPROC_DELIVER = 0x81F9;       // posted by a receiver window to itself; 1 binary / 0 text, store id

// The window class of receiver windows, the registry key of the receiver list and its lock.
constexpr const char* kReceiverWindowClass = "WOXLIB_INTERPROC_RECEIVER_WND";
constexpr const char* kReceiverListKey = "Software\\Korvane Software Engineering\\wox_lib\\inter_proc\\receiver_list";
constexpr const char* kReceiverListMutex = "WOXLIB_INTERPROC_REGACCESS_MUTEX";
constexpr unsigned kReceiverListLockTimeoutMs = 10000;

}  // namespace wox
