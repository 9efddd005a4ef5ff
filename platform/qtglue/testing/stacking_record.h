#pragma once
// Every order of the shown top-level windows that an X server held while it was recorded, followed
// from the server's own notices of each change (a look now and then misses what lasts a moment).
#include <xcb/xcb.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace xtest {

class StackingRecord {
public:
  // Records on the display named (":<n>") from now until destruction.
  explicit StackingRecord(const char* displayName);
  ~StackingRecord();
  StackingRecord(const StackingRecord&) = delete;
  StackingRecord& operator=(const StackingRecord&) = delete;

  bool ready() const { return connection_ != nullptr; }

  struct Count {
    int bothShown = 0;  // orders in which both windows were shown
    int aAbove = 0;     // of those, the orders with a above b
  };
  // a and b are children of the root (a window manager's frame, or a window it does not manage).
  Count count(xcb_window_t a, xcb_window_t b) const;

private:
  struct Child {
    xcb_window_t window;
    bool shown;
  };
  enum class Place { Bottom, Top, AboveSibling };
  void run();
  void take(const xcb_generic_event_t* event);
  void remove(xcb_window_t window);
  void restack(xcb_window_t window, Place place, xcb_window_t sibling = XCB_NONE);
  void remember();

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<Child> order_;  // bottom first; the recording thread's own
  mutable std::mutex mutex_;
  std::vector<std::vector<xcb_window_t>> orders_;  // the shown children after each change, bottom first
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace xtest
