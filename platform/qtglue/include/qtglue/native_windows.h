#pragma once
// Native windows of a Qt program for the windows layer: where Qt runs on X11, the windows layer's
// foreground functions raise, activate, query and restore the X windows behind published handles.
#include <memory>

#include "winsys/foreground.h"

class QWidget;

namespace qtglue {

// In a Wayland session with XWayland, makes Qt use X11 (unless the user chose a platform): windows of
// one program cannot bring another program's to the front on Wayland. Call before the QApplication.
void preferX11Platform();

// Installs the X11 window system for the process while it lives, when the Qt application runs on the
// xcb platform and the display answers; elsewhere it does nothing. Create it after the QApplication.
class NativeWindows {
public:
  NativeWindows();
  ~NativeWindows();
  NativeWindows(const NativeWindows&) = delete;
  NativeWindows& operator=(const NativeWindows&) = delete;

  bool active() const { return system_ != nullptr; }

private:
  std::unique_ptr<winsys::NativeWindowSystem> system_;
};

// Publishes the widget's top-level X window as the native window of the handle (xcb platform only).
void publishNativeWindow(HWND window, QWidget* widget);

}  // namespace qtglue
