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
// never runs under it.
std::mutex stateMutex;
std::unique_ptr<LifeCycle> state;

LifeCycle& current() {
  if (!state) state = std::make_unique<LifeCycle>();
  return *state;
}

}  // namespace

namespace lifecycle {

void addReceiver() {
  std::lock_guard<std::mutex> lock(stateMutex);
  ++current().receivers;
}

void removeReceiver() {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (--current().receivers <= 0) state.reset();
}

void setListener(HWND window, InterProcMsgListener* listener) {
  std::lock_guard<std::mutex> lock(stateMutex);
  current().listeners[window] = listener;
}

void eraseListener(HWND window) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (state) state->listeners.erase(window);
}

InterProcMsgListener* listenerOf(HWND window) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (!state) return nullptr;
  auto it = state->listeners.find(window);
  return it == state->listeners.end() ? nullptr : it->second;
}

unsigned storeMessage(std::vector<char> bytes) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return current().store.store(std::move(bytes));
}

std::vector<char> takeMessage(unsigned id) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state ? state->store.take(id) : std::vector<char>();
}

std::size_t storedMessages() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return state ? state->store.size() : 0;
}

}  // namespace lifecycle
}  // namespace wox::interproc
