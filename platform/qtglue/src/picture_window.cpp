/*
 * Marks windows with an X property and shows a window beneath the others, through short xcb
 * connections beside Qt's own. Each change is confirmed by the server before Qt goes on, because
 * requests on two connections have no fixed order. Off X11 nothing is marked, and showing only
 * avoids activation.
 */
#include "qtglue/picture_window.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "qtglue/xcb_reply.h"

namespace qtglue {
namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A short-lived connection of our own: these requests are few and must not wait for the toolkit's.
class Connection {
public:
  // xcb_connect returns an object even on failure, so usable() must be asked before use and the
  // destructor disconnects in either case.
  Connection() : xcb_(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(xcb_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool usable() const { return !xcb_connection_has_error(xcb_); }
  xcb_connection_t* get() const { return xcb_; }

private:
  xcb_connection_t* xcb_;
};

void setMarker(xcb_window_t window, const char* property) {
  Connection connection;
  if (!connection.usable()) return;
  const XcbReply<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
      connection.get(), xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(std::strlen(property)), property),
      nullptr)};
  if (!atom) return;
  const uint32_t one = 1;
  // Checked: the marker is there before the toolkit maps the window over its own connection.
  std::free(xcb_request_check(connection.get(), xcb_change_property_checked(connection.get(), XCB_PROP_MODE_REPLACE, window,
                                                                            atom->atom, XCB_ATOM_CARDINAL, 32, 1, &one)));
}

class Remarker : public QObject {
public:
  // The window owns the filter. The property name is kept as a pointer, so it must outlive the
  // window, as the constants passed here do.
  Remarker(QWidget* window, const char* property) : QObject(window), property_(property) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange)
      setMarker(static_cast<xcb_window_t>(static_cast<QWidget*>(watched)->winId()), property_);
    return false;
  }

private:
  const char* property_;
};

void mark(QWidget* widget, const char* property) {
  if (!onX11() || !widget) return;
  QWidget* window = widget->window();
  // winId() creates the native window if there is none yet, so the marker can be set before the
  // window is first shown.
  setMarker(static_cast<xcb_window_t>(window->winId()), property);
  window->installEventFilter(new Remarker(window, property));
}

}  // namespace

void markPictureWindow(QWidget* widget) { mark(widget, kPictureWindowProperty); }
void markPictureCover(QWidget* widget) { mark(widget, kPictureCoverProperty); }

void showUnderOthers(QWidget* widget) {
  QWidget* window = widget->window();
  // A window already on screen keeps its place in the order.
  if (onX11() && !window->isVisible()) {
    Connection connection;
    if (connection.usable()) {
      const uint32_t below = XCB_STACK_MODE_BELOW;
      // Waits for the server, so the window is at the bottom before show() maps it. The reply is
      // an error or null, and free accepts both.
      std::free(xcb_request_check(
          connection.get(), xcb_configure_window_checked(connection.get(), static_cast<xcb_window_t>(window->winId()),
                                                         XCB_CONFIG_WINDOW_STACK_MODE, &below)));
    }
  }
  // The attribute is put back afterwards, so a later plain show() activates or not as the caller
  // had chosen.
  const bool without = window->testAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_ShowWithoutActivating, true);
  window->show();
  window->setAttribute(Qt::WA_ShowWithoutActivating, without);
}

}  // namespace qtglue
