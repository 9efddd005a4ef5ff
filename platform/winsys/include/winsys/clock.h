#pragma once
// Monotonic tick count and sleep, both going through one replaceable clock so that tests can check
// timed sequences without waiting them out.
#include <cstdint>
#include <memory>
#include <vector>

#include "winsys/types.h"

namespace winsys {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale.
  virtual std::uint64_t nowMs() = 0;
  virtual void sleepMs(DWORD ms) = 0;
};

// The real clock (CLOCK_MONOTONIC, nanosleep).
Clock& systemClock();

// The clock in use for the whole process; the system clock unless a test replaced it.
Clock& clock();

// Replaces the process clock while alive; restores the previous one when destroyed.
class ScopedClock {
public:
  explicit ScopedClock(Clock& replacement);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

private:
  Clock* previous_;
};

// A clock for tests: time moves only when someone sleeps or the test advances it.
// Every sleep is recorded, so a test can read back a sequence of pauses.
class ManualClock : public Clock {
public:
  std::uint64_t nowMs() override;
  void sleepMs(DWORD ms) override;
  void advance(std::uint64_t ms);
  std::vector<DWORD> sleeps() const;

private:
  struct State;
  std::shared_ptr<State> state_ = makeState();
  static std::shared_ptr<State> makeState();
};

}  // namespace winsys

DWORD GetTickCount();
std::uint64_t GetTickCount64();
void Sleep(DWORD ms);
