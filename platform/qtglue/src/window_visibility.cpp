/*
 * Tells when a widget's top-level window comes to be wholly covered by others and when it no
 * longer is. On the xcb platform a private connection asks for visibility events, a socket
 * notifier on its descriptor calls readEvents, and that emits coveredChanged. On other platforms
 * nothing is set up and no signal comes.
 */
#include "qtglue/window_visibility.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdlib>

namespace qtglue {

// An own connection to the display: the events it asks for reach it and not Qt's.
struct WindowVisibility::Connection {
  xcb_connection_t* xcb = nullptr;
  ~Connection() {
    if (xcb) xcb_disconnect(xcb);
  }
};

WindowVisibility::WindowVisibility(QWidget* widget) : QObject(widget), window_(widget->window()) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  connection_ = std::make_unique<Connection>();
  connection_->xcb = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, so the error must be asked for.
  if (xcb_connection_has_error(connection_->xcb)) {
    connection_.reset();
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_->xcb), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
  window_->installEventFilter(this);
  watch();
}

WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::eventFilter(QObject* watched, QEvent* event) {
  // A new native window (flags changed) must be watched anew.
  if (watched == window_ && event->type() == QEvent::WinIdChange) watch();
  return false;
}

void WindowVisibility::watch() {
  const std::uint32_t mask = XCB_EVENT_MASK_VISIBILITY_CHANGE;
  // The X server keeps an event mask for each client, so this one leaves Qt's own mask on the
  // window alone.
  xcb_change_window_attributes(connection_->xcb, static_cast<xcb_window_t>(window_->winId()), XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection_->xcb);
}

void WindowVisibility::readEvents() {
  // Empty the queue: one read of the socket can bring several events, and the notifier does not
  // wake for those already taken off it.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->xcb)) {
    if ((event->response_type & 0x7F) == XCB_VISIBILITY_NOTIFY) {
      const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      // A partly covered window counts as uncovered.
      const bool covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
      if (covered != covered_) {
        covered_ = covered;
        emit coveredChanged(covered);
      }
    }
    std::free(event);
  }
}

}  // namespace qtglue
