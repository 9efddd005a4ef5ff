// A player that cannot list its receiver (the receiver list stays locked by another process) ends and
// leaves the single-instance mutex free for the next start. The list lock is waited for in real time.
#include <gtest/gtest.h>

#include <QApplication>

#include "child_process.h"
#include "memo_app.h"
#include "root_manager.h"
#include "velliqor/offscreen.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "wox/interproc_messages.h"
#include "wox/mutex.h"

TEST(ReceiverStart, PlayerWithoutReceiverGivesUpTheSingleInstanceMutex) {
  int argc = 1;
  char name[] = "player_slow_tests";
  char* argv[] = {name, nullptr};
  auto application = std::make_unique<QApplication>(argc, argv);
  testenv::ChildProcess holder([](testenv::ChildProcess::Channel& channel) {
    wox::Mutex lock(wox::kReceiverListMutex, 1000);
    channel.signal();
    channel.await();
    return 0;
  });
  ASSERT_TRUE(holder.channel().await());
  {
    memo::MemoApp app;
    EXPECT_FALSE(app.initInstance("ZamoPlayer"));
    app.exitInstance();
  }
  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
  HANDLE probe = CreateMutexA(nullptr, FALSE, memo::kSingleInstanceMutex);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(probe);
  memo::RootManager::instance().reset();
  releaseOffscreenScreens();
}
