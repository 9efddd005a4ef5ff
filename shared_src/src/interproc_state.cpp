// The process-wide state of started receivers.
#include <memory>
#include <mutex>

#include "interproc_internal.h"

namespace wox::interproc {
namespace {

// The one-way store: ids count up from 1 and skip ids still in use.
class SwitchMemoryManager {
public:
  unsigned store(std::vector<char> bytes) {
    while (counter_ == 0 || messages_.count(counter_)) ++counter_;
    const unsigned id = counter_++;
    messages_.emplace(id, std::move(bytes));
    return id;
  }
  std::vector<char> take(unsigned id) {
    auto it = messages_.find(id);
    if (it == messages_.end()) return {};
    std::vector<char> bytes = std::move(it->second);
    messages_.erase(it);
    return bytes;
  }
  std::size_t size() const { return messages_.size(); }

private:
  std::map<unsigned, std::vector<char>> messages_;
  unsigned counter_ = 1;
};

struct LifeCycle {
  int receivers = 0;
  std::map<HWND, InterProcMsgListener*> listeners;
  SwitchMemoryManager store;
};

// Receivers may live on several threads of one process, so the state has a lock; listener code
// never runs under it. The holder is never destroyed: receivers released by static destructors
// still stop through it.
struct Holder {
  std::mutex mutex;
  std::unique_ptr<LifeCycle> state;
};

// The state under its lock; created on demand by current().
class Locked {
public:
  Locked() : holder_(instance()), lock_(holder_.mutex) {}
  LifeCycle* existing() { return holder_.state.get(); }
  LifeCycle& current() {
    if (!holder_.state) holder_.state = std::make_unique<LifeCycle>();
    return *holder_.state;
  }
  void destroy() { holder_.state.reset(); }

private:
  static Holder& instance() {
    static Holder* holder = new Holder;
    return *holder;
  }
  Holder& holder_;
  std::lock_guard<std::mutex> lock_;
};

}  // namespace

namespace lifecycle {

void addReceiver() { ++Locked().current().receivers; }

void removeReceiver() {
  Locked state;
  if (--state.current().receivers <= 0) state.destroy();
}

void setListener(HWND window, InterProcMsgListener* listener) { Locked().current().listeners[window] = listener; }

void eraseListener(HWND window) {
  Locked state;
  if (LifeCycle* existing = state.existing()) existing->listeners.erase(window);
}

InterProcMsgListener* listenerOf(HWND window) {
  Locked state;
  LifeCycle* existing = state.existing();
  if (!existing) return nullptr;
  auto it = existing->listeners.find(window);
  return it == existing->listeners.end() ? nullptr : it->second;
}

unsigned storeMessage(std::vector<char> bytes) { return Locked().current().store.store(std::move(bytes)); }

std::vector<char> takeMessage(unsigned id) {
  Locked state;
  LifeCycle* existing = state.existing();
  return existing ? existing->store.take(id) : std::vector<char>();
}

std::size_t storedMessages() {
  Locked state;
  LifeCycle* existing = state.existing();
  return existing ? existing->store.size() : 0;
}

}  // namespace lifecycle
}  // namespace wox::interproc
