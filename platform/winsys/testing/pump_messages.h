#pragma once
// Serves the calling thread's window messages in tests.
#include <functional>

namespace testenv {

// Peeks with removal and dispatches until done() holds; false when timeoutMs passes first.
bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Peeks with removal and dispatches for about ms milliseconds.
void pumpMessagesFor(int ms);

}  // namespace testenv
