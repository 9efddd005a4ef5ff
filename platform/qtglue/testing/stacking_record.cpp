/*
 * Follows the stacking of the root's children through the X server's notices and stores the order
 * of the shown ones whenever it changes. The constructor selects the notices, reads the starting
 * order and starts a thread; there run waits for events, take applies them to order_ and remember
 * appends to orders_. Once the thread runs, order_ is its own and needs no lock, while orders_ is
 * shared with count under mutex_.
 */
#include "stacking_record.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace xtest {
namespace {

// The caller must release xcb replies with free; a null reply gives an empty pointer.
template <class Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
  return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

}  // namespace

StackingRecord::StackingRecord(const char* displayName) {
  int screen = 0;
  connection_ = xcb_connect(displayName, &screen);
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // Notices first, then the order they change: a change in between is applied twice, which is harmless.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  auto tree = owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      // A child destroyed since the tree was read gives no reply; it is entered as not shown until
      // its destroy notice removes it.
      auto attributes = owned(xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
      order_.push_back({children[i], attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED});
    }
  }
  // The starting order is the first entry, so count has something to look at even if nothing ever
  // changes.
  remember();
  thread_ = std::thread([this] { run(); });
}

StackingRecord::~StackingRecord() {
  // The thread sees the flag after one poll timeout, about 20 ms, at the latest. It must be joined
  // before the connection it reads from goes.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (connection_) xcb_disconnect(connection_);
}

// Orders that lack either window are skipped. With the orders {1, 2}, {2, 1} and {2}, count(1, 2)
// gives bothShown 2 and aAbove 1: a later position is a higher one.
StackingRecord::Count StackingRecord::count(xcb_window_t a, xcb_window_t b) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Count count;
  for (const std::vector<xcb_window_t>& order : orders_) {
    const auto atA = std::find(order.begin(), order.end(), a), atB = std::find(order.begin(), order.end(), b);
    if (atA == order.end() || atB == order.end()) continue;
    ++count.bothShown;
    count.aAbove += atA > atB;
  }
  return count;
}

void StackingRecord::run() {
  while (!stop_) {
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&descriptor, 1, 20);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      take(event);
      std::free(event);
    }
    // The descriptor of a broken connection can stay readable, and the loop would then spin
    // without pause.
    if (xcb_connection_has_error(connection_)) return;
  }
}

void StackingRecord::take(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
      const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
      // A new window starts on top but not shown; its map notice changes that.
      if (created->parent == root_) restack(created->window, Place::Top);
      break;
    }
    case XCB_DESTROY_NOTIFY:
      remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
      break;
    case XCB_REPARENT_NOTIFY: {
      // Back on the root a window comes on top; elsewhere it is no child of the root.
      const auto* reparented = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      if (reparented->parent == root_)
        restack(reparented->window, Place::Top);
      else
        remove(reparented->window);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configured->event != root_) return;
      // above_sibling names the window directly beneath this one, so none means the bottom. Plain
      // moves and resizes come here too; they leave the order as it was, and remember drops the
      // repeat.
      if (configured->above_sibling == XCB_NONE)
        restack(configured->window, Place::Bottom);
      else
        restack(configured->window, Place::AboveSibling, configured->above_sibling);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto* circulated = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
      restack(circulated->window, circulated->place == XCB_PLACE_ON_TOP ? Place::Top : Place::Bottom);
      break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      const xcb_window_t window = mapped ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->window
                                         : reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
      for (Child& child : order_) {
        if (child.window == window) child.shown = mapped;
      }
      break;
    }
    default:
      return;
  }
  remember();
}

void StackingRecord::remove(xcb_window_t window) {
  order_.erase(std::remove_if(order_.begin(), order_.end(), [window](const Child& c) { return c.window == window; }),
               order_.end());
}

// Moves a child (or adds one not known yet), keeping whether it shows.
void StackingRecord::restack(xcb_window_t window, Place place, xcb_window_t sibling) {
  const auto known = std::find_if(order_.begin(), order_.end(), [window](const Child& c) { return c.window == window; });
  // Taken before remove, which makes the iterator known invalid. A window not known yet counts as
  // not shown.
  const Child child{window, known != order_.end() && known->shown};
  remove(window);
  auto at = place == Place::Top ? order_.end() : order_.begin();
  if (place == Place::AboveSibling) {
    at = std::find_if(order_.begin(), order_.end(), [sibling](const Child& c) { return c.window == sibling; });
    // Looked up after the removal, so the position fits the shortened list: 1 put above 3 in {1,
    // 2, 3} gives {2, 3, 1}. An unknown sibling sends the window to the bottom.
    at = at == order_.end() ? order_.begin() : at + 1;
  }
  order_.insert(at, child);
}

void StackingRecord::remember() {
  std::vector<xcb_window_t> order;
  for (const Child& child : order_) {
    if (child.shown) order.push_back(child.window);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the last entry is compared: changes to hidden windows add nothing, but an order that
  // comes back later is stored again.
  if (orders_.empty() || orders_.back() != order) orders_.push_back(std::move(order));
}

}  // namespace xtest
