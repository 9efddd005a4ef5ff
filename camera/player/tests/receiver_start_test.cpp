// A player that cannot list its receiver (the receiver list stays locked by another process) ends and
// leaves the single-instance mutex free for the next start. The list lock's time-out passes on the
// test's clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <numeric>

#include "receiver_list_lock_holder.h"
#include "memo_app.h"
#include "root_manager.h"
#include "velliqor/offscreen.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "wox/interproc_messages.h"
#include "wox/mutex.h"

TEST(ReceiverStart, PlayerWithoutReceiverGivesUpTheSingleInstanceMutex) {
  int argc = 1;
  char name[] = "player_tests";
  char* argv[] = {name, nullptr};
  auto application = std::make_unique<QApplication>(argc, argv);
  testenv::ChildProcess holder(testenv::holdReceiverListLock);
  ASSERT_TRUE(holder.channel().await());
  winsys::ManualClock clock;
  {
    winsys::ScopedClock useClock(clock);
    memo::MemoApp app;
    EXPECT_FALSE(app.initInstance("ZamoPlayer"));
    app.exitInstance();
  }
  const std::vector<DWORD> pauses = clock.sleeps();
  EXPECT_GE(std::accumulate(pauses.begin(), pauses.end(), std::uint64_t{0}), wox::kReceiverListLockTimeoutMs);
  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
  HANDLE probe = CreateMutexA(nullptr, FALSE, memo::kSingleInstanceMutex);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(probe);
  memo::RootManager::instance().reset();
  releaseOffscreenScreens();
}
