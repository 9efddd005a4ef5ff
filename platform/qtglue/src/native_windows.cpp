/*
 * Connects Qt widgets to the windows layer's handles on X11. A NativeWindows object installs the
 * window system for its lifetime, and each published handle follows its top-level widget through
 * changes of native window.
 */
#include "qtglue/native_windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "qtglue/x11_window_system.h"

namespace qtglue {
namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void publish(HWND window, QWidget* widget) {
  winsys::publishNativeWindow(window, static_cast<winsys::NativeWindow>(widget->winId()));
}

// Publishes again when Qt makes a new native window for the widget (a change of window flags does).
class Republisher : public QObject {
public:
  Republisher(HWND window, QWidget* widget) : QObject(widget), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The handle may be destroyed before the widget, so it is checked before it is published
    // again.
    if (event->type() == QEvent::WinIdChange && IsWindow(window_)) publish(window_, static_cast<QWidget*>(watched));
    return false;
  }

private:
  HWND window_;
};

}  // namespace

void preferX11Platform() {
  // Both displays must be set, since xcb needs DISPLAY to connect.
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
      !qEnvironmentVariableIsSet("DISPLAY"))
    return;
  qputenv("QT_QPA_PLATFORM", "xcb");
}

NativeWindows::NativeWindows() {
  if (!onX11()) return;
  system_ = openX11WindowSystem(nullptr);
  if (system_) winsys::setNativeWindowSystem(system_.get());
}

NativeWindows::~NativeWindows() {
  // Withdraws only its own system, as another may have been installed since, and does so before
  // system_ is freed.
  if (system_ && winsys::nativeWindowSystem() == system_.get()) winsys::setNativeWindowSystem(nullptr);
}

void publishNativeWindow(HWND window, QWidget* widget) {
  if (!onX11() || !widget) return;
  QWidget* topLevel = widget->window();
  publish(window, topLevel);
  topLevel->installEventFilter(new Republisher(window, topLevel));
}

}  // namespace qtglue
