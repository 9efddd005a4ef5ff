#pragma once
// What the camera source tests share: the presenter control registered in the test's registry, the
// simulated camera, a Qt application, COM on the test thread and a clock whose pauses cost nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "camsim/simulator.h"
#include "com/init.h"
#include "com_testing.h"
#include "picture_access.h"
#include "test_env.h"
#include "velliqor/offscreen.h"
#include "winsys/clock.h"
#include "wox/event_source.h"

namespace camtest {

inline void registerControl() {
  ASSERT_EQ(comtest::regsvr32({"/s", testenv::libPath("ZM_ZozivoravIvu.so")}).exitCode, 0);
}

// A manual clock that also tells the test of every pause made by the thread that created it (the
// reader thread's pauses pass unnoticed).
class PauseWatchClock : public winsys::ManualClock {
public:
  void onPause(std::function<void(DWORD)> watcher) { watcher_ = std::move(watcher); }
  void sleepMs(DWORD ms) override {
    if (std::this_thread::get_id() == owner_ && watcher_) watcher_(ms);
    winsys::ManualClock::sleepMs(ms);
  }

private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::function<void(DWORD)> watcher_;
};

// The test process's application, COM, simulated camera and clock. The drivers of all four models are
// installed: the process-wide device controller reads that list once, so every test of the program
// must find the same one (which cameras are plugged in varies).
struct Rig {
  Rig() {
    registerControl();
    for (int model = 1; model <= 4; ++model) camsim::Simulator::installDriver(model);
  }
  ~Rig() { releaseOffscreenScreens(); }

  int argc = 1;
  char name[16] = "player_tests";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  com::ScopedInit com;
  camsim::Simulator sim;
  PauseWatchClock clock;
  winsys::ScopedClock useClock{clock};
};

// Counts the source's frame events and lets the test wait for a number of them.
class FrameCounter : public wox::EventListener {
public:
  int onEvent(void*, int eventId, void*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (eventId == 0) ++frames_;
    changed_.notify_all();
    return 0;
  }
  // False when fewer came within a minute.
  bool waitFor(int frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return frames_ >= frames; });
  }
  int frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int frames_ = 0;
};

// Pictures still handed out by the cameras of this process (their tokens count up from 1).
inline int picturesHandedOut() {
  int count = 0;
  for (DWORD token = 1; token < 100000; ++token) {
    DWORD size = 0;
    if (devctl::pictureBytes(token, &size)) ++count;
  }
  return count;
}

// The camera commands (command code, argument) that a camera received on its command pipe.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> cameraCommands(const camsim::SimCamera& camera) {
  auto u32 = [](const camsim::Bytes& data, std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> commands;
  for (const camsim::LogEntry& entry : camera.log("PIPE02")) {
    if (entry.data.size() >= 16) commands.emplace_back(u32(entry.data, 8) & 0xFFFF, u32(entry.data, 12));
  }
  return commands;
}

}  // namespace camtest
