#pragma once
// Synchronous listener lists.
#include <vector>

namespace wox {

class EventListener {
public:
  virtual ~EventListener() = default;
  virtual int onEvent(void* sender, int eventId, void* param) { return 0; }
};

// Calls its listeners on the firing thread; takes no lock. Listeners are not owned; one listener
// may be added more than once.
class EventSource {
public:
  virtual ~EventSource() = default;
  int addListener(EventListener* listener);
  // Removes the first entry of that listener.
  int removeListener(EventListener* listener);
  // Calls every listener in order, including those added during the call; an exception of one
  // listener is dropped and the next one is called.
  int fireEvent(void* sender, int eventId, void* param);

private:
  std::vector<EventListener*> listeners_;
};

}  // namespace wox
