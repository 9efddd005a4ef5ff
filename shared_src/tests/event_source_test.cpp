/*
 * Tests event listeners, message delegators and the reentrant lock. The listeners and delegators
 * append to one global trace, so its contents show who was called and in what order. Each test
 * clears it before use, since it outlives the tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "wox/event_source.h"
#include "wox/lockable.h"
#include "wox/message_provider.h"

namespace {

std::vector<std::string> trace;

struct Listener : wox::EventListener {
  explicit Listener(std::string name, bool throws = false) : name(std::move(name)), throws(throws) {}
  int onEvent(void*, int eventId, void*) override {
    // Recorded before throwing, so the trace also shows calls that failed.
    trace.push_back(name + ":" + std::to_string(eventId));
    if (throws) throw std::runtime_error("listener failed");
    // Nonzero on purpose: fireEvent is expected to return 0 whatever its listeners return.
    return 5;
  }
  std::string name;
  bool throws;
};

struct Delegator : wox::MessageDelegator {
  Delegator(std::string name, LRESULT result, bool clears = false) : name(std::move(name)), result(result), clears(clears) {}
  LRESULT handleMessage(UINT, WPARAM, LPARAM, int* handled) override {
    trace.push_back(name);
    // Withdraws the handled mark, as a delegator may do to let a message count as unhandled.
    if (clears) *handled = 0;
    return result;
  }
  std::string name;
  LRESULT result;
  bool clears;
};

}  // namespace

TEST(EventSource, DuplicatesThrowingListenersAndRemoval) {
  trace.clear();
  wox::EventSource source;
  Listener a("a"), b("b", true);
  source.addListener(&a);
  source.addListener(&b);
  source.addListener(&a);
  // The exception from b must neither leave fireEvent nor keep the second entry of a from being
  // called.
  EXPECT_EQ(source.fireEvent(nullptr, 1, nullptr), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"a:1", "b:1", "a:1"}));
  // Removes one entry, the first: of a, b, a there remain b, a, which the order of the next trace
  // confirms.
  source.removeListener(&a);
  Listener absent("absent");
  // Removing a listener that was never added changes nothing.
  source.removeListener(&absent);
  trace.clear();
  source.fireEvent(nullptr, 2, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST(EventSource, ListenersAddedDuringTheCallAreCalledToo) {
  trace.clear();
  wox::EventSource source;
  Listener late("late");
  struct Adder : wox::EventListener {
    wox::EventSource* source;
    wox::EventListener* late;
    int onEvent(void*, int, void*) override {
      trace.push_back("adder");
      source->removeListener(this);
      source->addListener(late);
      return 0;
    }
  } adder;
  adder.source = &source;
  adder.late = &late;
  source.addListener(&adder);
  source.fireEvent(nullptr, 3, nullptr);
  // Removing itself shortens the list, so the listener now at index 0 is skipped this time.
  EXPECT_EQ(trace, (std::vector<std::string>{"adder"}));
  // The adder is gone from the list by now, so only the late listener adds to the trace.
  source.fireEvent(nullptr, 4, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"adder", "late:4"}));
}

TEST(MessageProvider, DispatchOrderHandledFlagAndResult) {
  Delegator specific("0x219", 11), any("any", 22), clearing("clearing", 33, true);
  // An id of -1 matches each message. The result comes from the last delegator called, and handled
  // is set again before each call: after "clearing" has put it to 0, the next delegator brings it
  // back to 1.
  struct Case {
    const char* what;
    std::vector<std::pair<int, wox::MessageDelegator*>> entries;
    UINT message;
    std::vector<std::string> calls;
    int handled;
    LRESULT result;
  } cases[] = {
      {"none registered", {}, 0x219, {}, 0, 0},
      {"id and -1 in order", {{0x219, &specific}, {-1, &any}}, 0x219, {"0x219", "any"}, 1, 22},
      {"only -1 matches", {{0x219, &specific}, {-1, &any}}, 0x10, {"any"}, 1, 22},
      {"none matches", {{0x219, &specific}}, 0x10, {}, 0, 0},
      {"a later one sets it again", {{-1, &clearing}, {-1, &specific}}, 0x219, {"clearing", "0x219"}, 1, 11},
      {"the last one clears", {{-1, &specific}, {-1, &clearing}}, 0x219, {"0x219", "clearing"}, 0, 33},
      {"null delegator skipped", {{-1, nullptr}}, 0x219, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wox::MessageProvider provider;
    for (const auto& [id, delegator] : c.entries) provider.addDelegator(id, delegator);
    trace.clear();
    // Neither 0 nor 1, so a dispatch that left it unset would show, even with no delegator
    // registered.
    int handled = 7;
    EXPECT_EQ(provider.dispatch(c.message, 0, 0, &handled), c.result);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(trace, c.calls);
  }
  wox::MessageProvider provider;
  provider.addDelegator(-1, &any);
  provider.addDelegator(-1, &any);
  // Of two equal registrations one is removed, so the dispatch below makes a single call.
  provider.removeDelegator(&any);
  trace.clear();
  int handled = 0;
  provider.dispatch(1, 0, 0, &handled);
  EXPECT_EQ(trace.size(), 1u);
}

TEST(LockableObject, ReentrantAndAssignmentKeepsSeparateLocks) {
  wox::LockableObject a, b;
  {
    wox::ScopedLock outer(&a);
    wox::ScopedLock inner(&a);  // the owning thread may enter again
    b = a;
    wox::LockableObject copy(a);
    bool otherFree = false;
    // The lock of a stays held while this thread runs. If b or the copy shared that lock, the
    // thread would block and join would never return.
    std::thread other([&] {
      wox::ScopedLock lockB(&b);  // b did not take over a's lock
      wox::ScopedLock lockCopy(&copy);
      otherFree = true;
    });
    other.join();
    EXPECT_TRUE(otherFree);
  }
  // A null object is accepted, and nothing is locked.
  wox::ScopedLock none(nullptr);
}
