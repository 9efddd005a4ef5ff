#include "velliqor/desktopstacking.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QSet>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

#include "qtglue/xcb_reply.h"

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
  return it.rem ? it.data->root : 0;
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
  const qtglue::XcbReply<xcb_get_window_attributes_reply_t> attributes{
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr)};
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void raiseWindow(xcb_connection_t* connection, xcb_window_t window) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

// The native windows of this program's visible top-level widgets. A new hint may have given a
// window a new native window, which only its QWindow knows.
QSet<xcb_window_t> ownWindows() {
  QSet<xcb_window_t> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QWindow* handle = widget->windowHandle();
    if (widget->isVisible() && handle && handle->handle()) windows.insert(static_cast<xcb_window_t>(handle->winId()));
  }
  return windows;
}

}  // namespace

// A connection of our own to the display: the stacking requests and the root's structure events
// never mix with the toolkit's.
struct CDesktopStacking::Display {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  std::unique_ptr<QSocketNotifier> notifier;

  Display() {
    int screen = 0;
    connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) return;
    root = rootWindow(connection, screen);
  }
  ~Display() {
    notifier.reset();
    xcb_disconnect(connection);
  }
  bool usable() const { return !xcb_connection_has_error(connection) && root != 0; }
  void watchRoot(bool on) {
    const uint32_t mask = on ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
  }
};

bool CDesktopStacking::compositorRunning() {
  if (!onX11()) return false;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  bool owned = false;
  if (!xcb_connection_has_error(connection)) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const qtglue::XcbReply<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr)};
    if (atom && atom->atom != XCB_ATOM_NONE) {
      const qtglue::XcbReply<xcb_get_selection_owner_reply_t> owner{
          xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)};
      owned = owner && owner->owner != XCB_WINDOW_NONE;
    }
  }
  xcb_disconnect(connection);
  return owned;
}

void CDesktopStacking::prepareTranslucentBoard(QWidget* topLevel) {
  if (!topLevel || !compositorRunning()) return;
  topLevel->setAttribute(Qt::WA_TranslucentBackground, true);
  // Only the board lets the desktop through; menus, tool strips and docks stay solid.
  auto* window = qobject_cast<QMainWindow*>(topLevel);
  for (QWidget* child : topLevel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (window && child == window->centralWidget()) continue;
    child->setAutoFillBackground(true);
  }
}

CDesktopStacking::CDesktopStacking(QWidget* board) : board_(board) {}

// The display connection goes with the object; the board's window, if it is still there, keeps its hint.
CDesktopStacking::~CDesktopStacking() {
  if (keptAbove_) lowerLifted();
}

// Windows that come up while the board is kept above are kept above too, before they are mapped.
bool CDesktopStacking::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) lift(static_cast<QWidget*>(watched));
  return false;
}

void CDesktopStacking::lift(QWidget* window) {
  const Qt::WindowType type = window->windowType();
  if (window == board_ || !window->isWindow() || (type != Qt::Window && type != Qt::Dialog)) return;
  QWindow* handle = window->windowHandle();
  if (!handle || handle->flags().testFlag(Qt::WindowStaysOnTopHint)) return;
  handle->setFlag(Qt::WindowStaysOnTopHint, true);
  lifted_.append(window);
}

void CDesktopStacking::lowerLifted() {
  for (const QPointer<QWidget>& window : lifted_) {
    if (QWindow* handle = window ? window->windowHandle() : nullptr) handle->setFlag(Qt::WindowStaysOnTopHint, false);
  }
  lifted_.clear();
}

void CDesktopStacking::setKeptAbove(bool on) {
  if (on == keptAbove_ || !board_) return;
  keptAbove_ = on;
  // A window manager keeps a window with this hint above the others by itself.
  if (QWindow* window = board_->windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, on);
  if (on) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible()) lift(widget);
    }
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
    lowerLifted();
  }
  if (!onX11()) return;
  if (!display_) {
    display_ = std::make_unique<Display>();
    if (!display_->usable()) return;
    display_->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(display_->connection),
                                                           QSocketNotifier::Read);
    connect(display_->notifier.get(), &QSocketNotifier::activated, this, &CDesktopStacking::serveEvents);
  }
  if (!display_->usable()) return;
  display_->watchRoot(on);
  display_->notifier->setEnabled(on);
  if (!on) return;
  restack();
  if (takeEvents(false)) restack();
}

bool CDesktopStacking::takeEvents(bool fromSocket) {
  bool stackingChanged = false;
  xcb_connection_t* connection = display_->connection;
  while (xcb_generic_event_t* event = fromSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
    const uint8_t type = event->response_type & 0x7F;
    stackingChanged |= type == XCB_MAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY || type == XCB_CIRCULATE_NOTIFY;
    std::free(event);
  }
  return stackingChanged;
}

void CDesktopStacking::serveEvents() {
  bool stackingChanged = takeEvents(true);
  if (!display_->usable()) {
    display_->notifier->setEnabled(false);
    return;
  }
  // Replies read while restacking may bring more events along: they are looked at before waiting.
  for (int round = 0; keptAbove_ && stackingChanged && round < 3; ++round) {
    restack();
    stackingChanged = takeEvents(false);
  }
}

void CDesktopStacking::restack() {
  xcb_connection_t* connection = display_->connection;
  const auto board = board_ ? static_cast<xcb_window_t>(board_->internalWinId()) : 0;
  if (!board) return;
  const qtglue::XcbReply<xcb_query_tree_reply_t> tree{
      xcb_query_tree_reply(connection, xcb_query_tree(connection, display_->root), nullptr)};
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  const int count = xcb_query_tree_children_length(tree.reply);
  // Bottom to top. A board that is not a child of the root lies in a window manager's frame, and
  // the window manager keeps it above.
  int boardIndex = -1;
  for (int i = 0; i < count && boardIndex < 0; ++i) {
    if (children[i] == board) boardIndex = i;
  }
  if (boardIndex < 0) return;
  const QSet<xcb_window_t> own = ownWindows();
  bool coveredByOthers = false;
  for (int i = boardIndex + 1; i < count && !coveredByOthers; ++i) {
    coveredByOthers = !own.contains(children[i]) && isViewable(connection, children[i]);
  }
  if (!coveredByOthers) return;
  // The board goes on top, then the program's other windows (bars, dialogs) above it in their order.
  raiseWindow(connection, board);
  for (int i = 0; i < count; ++i) {
    if (children[i] != board && own.contains(children[i])) raiseWindow(connection, children[i]);
  }
  xcb_flush(connection);
}
