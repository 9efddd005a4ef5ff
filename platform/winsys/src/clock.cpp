/*
 * Answers the time and sleep calls from a replaceable clock, the monotonic system clock unless a
 * ScopedClock has installed another. GetTickCount, GetTickCount64 and Sleep ask clock() on each
 * call, so a replacement takes effect for all threads at once. ManualClock keeps its time and its
 * list of sleeps in one State under a mutex; sleeping on it moves the time forward and returns
 * without waiting.
 */
#include "winsys/clock.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace winsys {
namespace {

class SystemClock : public Clock {
public:
  std::uint64_t nowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  }
  void sleepMs(DWORD ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept rest back into ts, so after a signal the loop sleeps only what
    // is left.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

std::atomic<Clock*> current{nullptr};

}  // namespace

Clock& systemClock() {
  static SystemClock* instance = new SystemClock;  // objects closed by static destructors still wait on it
  return *instance;
}

Clock& clock() {
  Clock* c = current.load(std::memory_order_acquire);
  return c ? *c : systemClock();
}

// Scopes must end in reverse order of creation, since each puts back the clock it found. The
// replacement is not owned and must outlive the scope.
ScopedClock::ScopedClock(Clock& replacement) : previous_(current.exchange(&replacement)) {}
ScopedClock::~ScopedClock() { current.store(previous_); }

struct ManualClock::State {
  mutable std::mutex mutex;
  std::uint64_t now = 1000;  // not 0, so that "no time yet" never looks like a start time
  std::vector<DWORD> sleeps;
};

std::shared_ptr<ManualClock::State> ManualClock::makeState() { return std::make_shared<State>(); }

std::uint64_t ManualClock::nowMs() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->now;
}

void ManualClock::sleepMs(DWORD ms) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->sleeps.push_back(ms);
  state_->now += ms;
}

void ManualClock::advance(std::uint64_t ms) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->now += ms;
}

std::vector<DWORD> ManualClock::sleeps() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->sleeps;
}

}  // namespace winsys

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(winsys::clock().nowMs()); }
std::uint64_t GetTickCount64() { return winsys::clock().nowMs(); }
void Sleep(DWORD ms) { winsys::clock().sleepMs(ms); }
