#pragma once
// The foreground window and the window order.
//
// The windows of this layer are message endpoints; the pictures a user sees are the native windows of
// the GUI toolkit. A process that shows a window publishes which native window stands behind its
// handle, and a process that can talk to the display server installs a NativeWindowSystem; then these
// functions work on windows of any of the user's processes. Without a native window system, or for a
// handle without a published native window, they answer "no window in front" and refuse the request
// (ERROR_INVALID_WINDOW_HANDLE), as before.
#include <cstdint>

#include "winsys/types.h"
#include "winsys/window.h"

// The window the user works with now, when it is one of the user's published windows; else null.
HWND GetForegroundWindow();
// Raises the window above all others and gives it the keyboard focus.
BOOL SetForegroundWindow(HWND window);
// Raises the window above all others.
BOOL BringWindowToTop(HWND window);
// True while the window is minimised.
BOOL IsIconic(HWND window);
// Restores a minimised window and brings it to the front.
BOOL OpenIcon(HWND window);

namespace winsys {

using NativeWindow = std::uint64_t;

// What the display server does for this process (the Qt glue installs one where it runs on X11).
class NativeWindowSystem {
public:
  virtual ~NativeWindowSystem() = default;
  virtual NativeWindow activeWindow() = 0;
  virtual bool activate(NativeWindow window) = 0;
  virtual bool raise(NativeWindow window) = 0;
  virtual bool isIconic(NativeWindow window) = 0;
  virtual bool restore(NativeWindow window) = 0;
};

// Installs the process's native window system (null: none); the caller keeps it alive while installed.
void setNativeWindowSystem(NativeWindowSystem* system);
NativeWindowSystem* nativeWindowSystem();

// Publishes, for all the user's processes, the native window behind a window of this process (0
// withdraws it). Fails with ERROR_INVALID_WINDOW_HANDLE for a window that is not this process's.
BOOL publishNativeWindow(HWND window, NativeWindow native);
// The published native window of a live window of any of the user's processes; 0 when none.
NativeWindow publishedNativeWindow(HWND window);
// The live window that published the native window; null when none did.
HWND windowOfNative(NativeWindow native);

}  // namespace winsys
