#include "wox/event_source.h"

#include <algorithm>

namespace wox {

int EventSource::addListener(EventListener* listener) {
  listeners_.push_back(listener);
  return 0;
}

int EventSource::removeListener(EventListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
  return 0;
}

int EventSource::fireEvent(void* sender, int eventId, void* param) {
  // The size is read again before each call: listeners may add or remove listeners.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    try {
      listeners_[i]->onEvent(sender, eventId, param);
    } catch (...) {
    }
  }
  return 0;
}

}  // namespace wox
