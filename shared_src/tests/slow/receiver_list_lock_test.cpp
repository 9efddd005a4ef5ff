// The receiver list is locked by a named mutex that other processes may hold.
#include <gtest/gtest.h>

#include <chrono>

#include "../receiver_list_lock_holder.h"
#include "wox/exception.h"
#include "wox/interproc_messages.h"
#include "wox/interproc_receiver.h"
#include "wox/mutex.h"

TEST(ReceiverListLock, HeldByAnotherProcessForTooLongGivesMutexTimeout) {
  testenv::ChildProcess holder(testenv::holdReceiverListLock);
  // Waits until the child reports that it holds the lock; otherwise setName could get there first
  // and succeed.
  ASSERT_TRUE(holder.channel().await());
  wox::InterProcMsgReceiver receiver;
  const auto start = std::chrono::steady_clock::now();
  try {
    receiver.setName("locked", "out", true);
    ADD_FAILURE() << "named without the list lock";
  } catch (const wox::CodeRetryException& error) {
    EXPECT_EQ(error.message(), "Mutex timeout");
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bounds bracket a wait of about ten seconds, with a little slack below and more above for a
  // busy machine.
  EXPECT_GE(waited, std::chrono::milliseconds(9900));
  EXPECT_LT(waited, std::chrono::milliseconds(15000));
  // The child must have ended before the last setName, or the lock could still be taken.
  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_TRUE(receiver.setName("locked", "out", true));  // free again
}
