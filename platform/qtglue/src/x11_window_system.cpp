#include "qtglue/x11_window_system.h"

#include <xcb/xcb.h>

#include "qtglue/picture_window.h"
#include "qtglue/xcb_reply.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace qtglue {
namespace {

constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
// Source indication of a request from a pager or task bar: window managers honour it without
// applying their focus-stealing prevention.
constexpr std::uint32_t kSourcePager = 2;

class X11WindowSystem : public winsys::NativeWindowSystem {
public:
  X11WindowSystem(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
    netActiveWindow_ = atom("_NET_ACTIVE_WINDOW");
    netSupportingWmCheck_ = atom("_NET_SUPPORTING_WM_CHECK");
    netWmState_ = atom("_NET_WM_STATE");
    netWmStateHidden_ = atom("_NET_WM_STATE_HIDDEN");
    wmState_ = atom("WM_STATE");
    pictureWindow_ = atom(kPictureWindowProperty);
    pictureCover_ = atom(kPictureCoverProperty);
  }
  ~X11WindowSystem() override { xcb_disconnect(connection_); }

  winsys::NativeWindow activeWindow() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windowManagerRuns()) {
      const std::vector<std::uint32_t> active = cardinals(root_, netActiveWindow_, XCB_ATOM_WINDOW);
      return active.empty() ? 0 : active[0];
    }
    XcbReply<xcb_get_input_focus_reply_t> focus{
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)};
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
    return focus->focus;
  }

  bool raise(winsys::NativeWindow window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return raisePictureWithCovers(static_cast<xcb_window_t>(window)) || raiseWindow(static_cast<xcb_window_t>(window));
  }

  bool activate(winsys::NativeWindow window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return raisePictureWithCovers(static_cast<xcb_window_t>(window)) || activateWindow(static_cast<xcb_window_t>(window));
  }

  bool isIconic(winsys::NativeWindow window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const xcb_window_t id = static_cast<xcb_window_t>(window);
    const std::vector<std::uint32_t> state = cardinals(id, wmState_, wmState_);
    if (!state.empty()) return state[0] == kIconicState;
    for (std::uint32_t atom : cardinals(id, netWmState_, XCB_ATOM_ATOM))
      if (atom == netWmStateHidden_) return true;
    return false;
  }

  // Mapping a window asks the window manager to take it out of the iconic state; where none runs, the
  // state property is ours to put back to normal.
  bool restore(winsys::NativeWindow window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const xcb_window_t id = static_cast<xcb_window_t>(window);
    if (!succeeded(xcb_map_window_checked(connection_, id))) return false;
    if (!windowManagerRuns()) {
      const std::vector<std::uint32_t> state = cardinals(id, wmState_, wmState_);
      if (!state.empty() && state[0] != kWithdrawnState) {
        const std::uint32_t normal[2] = {kNormalState, XCB_NONE};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, wmState_, wmState_, 32, 2, normal);
      }
    }
    return activateWindow(id);
  }

private:
  xcb_atom_t atom(const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : XCB_NONE;
  }

  // The 32-bit items of a property of the given type (empty when it is missing or of another type).
  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 64), nullptr)};
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
    return std::vector<std::uint32_t>(items, items + xcb_get_property_value_length(reply.reply) / 4);
  }

  // A window manager announces itself with a check window that names itself.
  bool windowManagerRuns() {
    const std::vector<std::uint32_t> check = cardinals(root_, netSupportingWmCheck_, XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == XCB_NONE) return false;
    const std::vector<std::uint32_t> self = cardinals(check[0], netSupportingWmCheck_, XCB_ATOM_WINDOW);
    return !self.empty() && self[0] == check[0];
  }

  bool succeeded(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    return error == nullptr;
  }

  bool viewable(xcb_window_t window) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr)};
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool marked(xcb_window_t window, xcb_atom_t property) {
    XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr)};
    return property != XCB_NONE && reply && reply->type != XCB_NONE;
  }

  // The window itself or, inside a window manager's frame, a window up to two levels down.
  xcb_window_t markedWithin(xcb_window_t window, xcb_atom_t property, int depth) {
    if (marked(window, property)) return window;
    if (depth == 0) return XCB_NONE;
    XcbReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
      if (const xcb_window_t found = markedWithin(children[i], property, depth - 1)) return found;
    }
    return XCB_NONE;
  }

  // A picture window comes to the front with the boards that belong above it, in one step: no
  // moment shows the picture over a board. False when the window is no picture or no board shows.
  bool raisePictureWithCovers(xcb_window_t picture) {
    if (!marked(picture, pictureWindow_)) return false;
    XcbReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr)};
    if (!tree) return false;
    std::vector<std::pair<xcb_window_t, xcb_window_t>> covers;  // top-level and marked window, bottom first
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
      if (!viewable(children[i])) continue;
      if (const xcb_window_t cover = markedWithin(children[i], pictureCover_, 2)) covers.emplace_back(children[i], cover);
    }
    if (covers.empty()) return false;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    if (windowManagerRuns()) {
      if (isTopLevel(picture)) {
        // The manager raises the boards in its own time, one request after the other. The picture it
        // does not manage goes directly under the lowest board at once, never over it; the boards'
        // program keeps it there when they have risen.
        const std::uint32_t underBoard[2] = {covers.front().first, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection_, picture, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, underBoard);
      } else {
        // A managed picture: the window manager follows the requests in their order.
        xcb_configure_window(connection_, picture, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      }
      for (const auto& cover : covers) xcb_configure_window(connection_, cover.second, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      XcbReply<xcb_get_input_focus_reply_t> sent{
          xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)};
      return sent.reply != nullptr;
    }
    // The boards go to the top first and the picture comes up under them: no step puts it over one.
    xcb_grab_server(connection_);
    for (const auto& cover : covers) xcb_configure_window(connection_, cover.first, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    const std::uint32_t underBoard[2] = {covers.front().first, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection_, picture, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, underBoard);
    return succeeded(xcb_ungrab_server_checked(connection_));
  }

  // A child of the root: no window manager's frame holds it.
  bool isTopLevel(xcb_window_t window) {
    XcbReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr)};
    return tree && tree->parent == root_;
  }

  // The input field of WM_HINTS; a window without the hint takes input.
  bool takesInput(xcb_window_t window) {
    constexpr std::uint32_t kInputHint = 1;
    const std::vector<std::uint32_t> hints = cardinals(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    return hints.size() < 2 || !(hints[0] & kInputHint) || hints[1] != 0;
  }

  // Where a window manager runs, the request reaches it as a configure request on the client window.
  bool raiseWindow(xcb_window_t window) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    return succeeded(xcb_configure_window_checked(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
  }

  bool activateWindow(xcb_window_t window) {
    if (windowManagerRuns()) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = netActiveWindow_;
      event.data.data32[0] = kSourcePager;
      event.data.data32[1] = XCB_CURRENT_TIME;
      return succeeded(xcb_send_event_checked(
          connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
          reinterpret_cast<const char*>(&event)));
    }
    if (!raiseWindow(window)) return false;
    // As a window manager would: a window that says it takes no keyboard input is only raised.
    if (!viewable(window) || !takesInput(window)) return true;
    return succeeded(xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
  }

  std::mutex mutex_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t netActiveWindow_ = XCB_NONE;
  xcb_atom_t netSupportingWmCheck_ = XCB_NONE;
  xcb_atom_t netWmState_ = XCB_NONE;
  xcb_atom_t netWmStateHidden_ = XCB_NONE;
  xcb_atom_t wmState_ = XCB_NONE;
  xcb_atom_t pictureWindow_ = XCB_NONE;
  xcb_atom_t pictureCover_ = XCB_NONE;
};

}  // namespace

std::unique_ptr<winsys::NativeWindowSystem> openX11WindowSystem(const char* displayName) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<X11WindowSystem>(connection, screens.data->root);
}

}  // namespace qtglue
