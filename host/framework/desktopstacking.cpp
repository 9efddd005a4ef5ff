#include "velliqor/desktopstacking.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "qtglue/picture_window.h"
#include "qtglue/xcb_reply.h"

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

using qtglue::XcbReply;

xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
  return it.rem ? it.data->root : 0;
}

}  // namespace

// The thread that keeps the order. It hears of every change in the root's children and answers it at
// once, whatever the GUI thread is doing.
class CDesktopStacking::Keeper {
public:
  Keeper() {
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection_)) return;
    root_ = rootWindow(connection_, screen);
    const XcbReply<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(qtglue::kPictureWindowProperty)),
                        qtglue::kPictureWindowProperty),
        nullptr)};
    marker_ = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!root_ || marker_ == XCB_ATOM_NONE || wake_ < 0) return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    thread_ = std::thread([this] { run(); });
  }
  ~Keeper() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
      }
      wake();
      thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    xcb_disconnect(connection_);
  }
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  void setWindows(xcb_window_t board, std::vector<xcb_window_t> own) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      board_ = board;
      own_ = std::move(own);
    }
    wake();
  }

private:
  // What a top-level of the root is to us.
  struct Kind {
    bool picture = false;
    xcb_window_t marked = 0;  // the marked window inside it (the client where a window manager frames it)
  };

  void wake() {
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) return;
  }

  void run() {
    for (;;) {
      bool changed = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        changed |= take(event);
        std::free(event);
      }
      if (xcb_connection_has_error(connection_)) return;
      if (changed) {
        restack();
        continue;  // the replies read while restacking may have brought more events
      }
      pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        if (::read(wake_, &count, sizeof count) < 0) count = 0;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (stop_) return;
        }
        restack();
      }
    }
  }

  // True when the event tells of a change in the window order or in which windows show.
  bool take(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {
      case XCB_DESTROY_NOTIFY:
        kinds_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return true;
      case XCB_REPARENT_NOTIFY: {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        kinds_.erase(reparent->window);
        kinds_.erase(reparent->parent);
        return true;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_CONFIGURE_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
        return true;
      default:
        return false;
    }
  }

  bool viewable(xcb_window_t window) {
    const XcbReply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr)};
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool marked(xcb_window_t window) {
    const XcbReply<xcb_get_property_reply_t> property{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, marker_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr)};
    return property && property->type != XCB_ATOM_NONE;
  }

  // The window itself or, inside a window manager's frame, a window up to two levels down.
  xcb_window_t markedWithin(xcb_window_t window, int depth) {
    if (marked(window)) return window;
    if (depth == 0) return 0;
    const XcbReply<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
      if (const xcb_window_t found = markedWithin(children[i], depth - 1)) return found;
    }
    return 0;
  }

  // Asked once per shown top-level: a frame is filled before it is mapped.
  Kind kindOf(xcb_window_t topLevel) {
    const auto known = kinds_.find(topLevel);
    if (known != kinds_.end()) return known->second;
    Kind kind;
    kind.marked = markedWithin(topLevel, 2);
    kind.picture = kind.marked != 0;
    kinds_.emplace(topLevel, kind);
    return kind;
  }

  // The child of the root that holds the window (a window manager's frame, or the window itself).
  xcb_window_t topLevelOf(xcb_window_t window) {
    for (int level = 0; window && level < 8; ++level) {
      const XcbReply<xcb_query_tree_reply_t> tree{
          xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
      if (!tree) return 0;
      if (tree->parent == root_) return window;
      window = tree->parent;
    }
    return 0;
  }

  void configure(xcb_window_t window, xcb_window_t sibling, uint32_t mode) {
    if (sibling) {
      const uint32_t values[2] = {sibling, mode};
      xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
      xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
  }

  void restack() {
    xcb_window_t board = 0;
    std::vector<xcb_window_t> own;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      board = board_;
      own = own_;
    }
    if (!board) return;
    const XcbReply<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr)};
    if (!tree) return;
    const xcb_window_t* first = xcb_query_tree_children(tree.reply);
    const std::vector<xcb_window_t> children(first, first + xcb_query_tree_children_length(tree.reply));  // bottom first
    const xcb_window_t boardTop = topLevelOf(board);
    std::unordered_map<xcb_window_t, xcb_window_t> ownTops;  // top-level -> the program's own window
    ownTops[boardTop] = board;
    for (xcb_window_t window : own) ownTops[topLevelOf(window)] = window;
    // Bottom to top: where the board and the topmost picture stand, and how many windows of other
    // programs lie between the last picture under the board and the board.
    int boardAt = -1, pictureAt = -1, othersSincePicture = 0, othersBetween = 0;
    bool ownUnderBoard = false;
    for (int i = 0; i < static_cast<int>(children.size()); ++i) {
      if (children[i] == boardTop) {
        boardAt = i;
        othersBetween = pictureAt >= 0 ? othersSincePicture : 0;
      } else if (ownTops.count(children[i])) {
        ownUnderBoard |= boardAt < 0 && viewable(children[i]);
      } else if (viewable(children[i])) {
        if (kindOf(children[i]).picture) {
          pictureAt = i;
          othersSincePicture = 0;
        } else {
          ++othersSincePicture;
        }
      }
    }
    const bool boardCovered = pictureAt > boardAt;
    // The board came back over other programs: its picture follows it beneath.
    const bool pictureLeftBehind = !boardCovered && othersBetween > 0;
    if (boardAt < 0 || pictureAt < 0 || (!boardCovered && !pictureLeftBehind && !ownUnderBoard)) {
      answered_.clear();
      return;
    }
    const bool framed = boardTop != board;  // a window manager stacks its frames itself
    // One answer to one order where a window manager decides: a request that it does not follow is
    // not repeated while the order stays as it was. Without one the server carries out every
    // request, so the same order again was made anew after the answer (the page hid, showed and
    // raised its picture before this thread saw the answered order) and needs the answer again.
    if (framed && children == answered_) return;
    answered_ = children;
    const xcb_window_t picture = children[pictureAt];
    if (framed && (boardCovered || pictureLeftBehind) && kindOf(picture).marked == picture) {
      // A picture that no window manager holds is ours to place: one request puts it directly under
      // the board's frame, so no moment shows it over the board (raising it and then the board would).
      configure(picture, boardTop, XCB_STACK_MODE_BELOW);
    } else if (boardCovered) {
      framed ? configure(board, 0, XCB_STACK_MODE_ABOVE)
             : configure(boardTop, children[pictureAt], XCB_STACK_MODE_ABOVE);
    } else if (pictureLeftBehind) {
      if (framed) {
        configure(kindOf(picture).marked, 0, XCB_STACK_MODE_ABOVE);
        configure(board, 0, XCB_STACK_MODE_ABOVE);
      } else {
        configure(picture, boardTop, XCB_STACK_MODE_BELOW);
      }
    }
    // The program's other windows (bars, dialogs) directly above the board, in their order.
    xcb_window_t below = boardTop;
    for (xcb_window_t topLevel : children) {
      const auto ours = ownTops.find(topLevel);
      if (ours == ownTops.end() || topLevel == boardTop || !viewable(topLevel)) continue;
      framed ? configure(ours->second, 0, XCB_STACK_MODE_ABOVE) : configure(topLevel, below, XCB_STACK_MODE_ABOVE);
      below = topLevel;
    }
    xcb_flush(connection_);
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t marker_ = XCB_ATOM_NONE;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  bool stop_ = false;                       // under mutex_
  xcb_window_t board_ = 0;                  // under mutex_
  std::vector<xcb_window_t> own_;           // under mutex_
  std::unordered_map<xcb_window_t, Kind> kinds_;  // the thread's own
  std::vector<xcb_window_t> answered_;            // the thread's own
};

bool CDesktopStacking::compositorRunning() {
  if (!onX11()) return false;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  bool owned = false;
  if (!xcb_connection_has_error(connection)) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const XcbReply<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr)};
    if (atom && atom->atom != XCB_ATOM_NONE) {
      const XcbReply<xcb_get_selection_owner_reply_t> owner{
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

CDesktopStacking::CDesktopStacking(QWidget* board) : board_(board) {
  if (!onX11() || !board) return;
  keeper_ = std::make_unique<Keeper>();
  // A picture brought to the front brings the board along above it.
  qtglue::markPictureCover(board);
  qApp->installEventFilter(this);
  publishWindows();
}

CDesktopStacking::~CDesktopStacking() {
  if (keeper_) qApp->removeEventFilter(this);
}

bool CDesktopStacking::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WinIdChange) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    publishWindows();
  return false;
}

void CDesktopStacking::publishWindows() {
  const QWindow* boardWindow = board_ ? board_->windowHandle() : nullptr;
  const auto board = boardWindow && boardWindow->handle() && board_->isVisible()
                         ? static_cast<xcb_window_t>(board_->internalWinId())
                         : 0;
  std::vector<xcb_window_t> own;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QWindow* handle = widget->windowHandle();
    if (widget != board_ && widget->isVisible() && handle && handle->handle())
      own.push_back(static_cast<xcb_window_t>(widget->internalWinId()));
  }
  keeper_->setWindows(board, std::move(own));
}
