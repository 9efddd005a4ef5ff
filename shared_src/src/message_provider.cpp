/*
 * Messages are passed to registered delegators in the order they were added, an id of -1 matching
 * every message. The delegators are not owned here.
 */
#include "wox/message_provider.h"

#include <algorithm>

namespace wox {

int MessageProvider::addDelegator(int messageId, MessageDelegator* delegator) {
  entries_.emplace_back(messageId, delegator);
  return 0;
}

int MessageProvider::removeDelegator(MessageDelegator* delegator) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [delegator](const auto& entry) { return entry.second == delegator; });
  if (it != entries_.end()) entries_.erase(it);
  return 0;
}

LRESULT MessageProvider::dispatch(UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
  int flag = 0;
  LRESULT result = 0;
  for (const auto& [id, delegator] : entries_) {
    if (!delegator || (id != -1 && static_cast<UINT>(id) != message)) continue;
    // Set again before each matching call, so a handler declines by clearing it, and the last
    // match decides both flag and result.
    flag = 1;
    result = delegator->handleMessage(message, wParam, lParam, &flag);
  }
  *handled = flag;
  return result;
}

}  // namespace wox
