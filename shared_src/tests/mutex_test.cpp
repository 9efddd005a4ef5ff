#include "wox/mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "child_process.h"
#include "located.h"
#include "scoped_env.h"
#include "test_env.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "wox/exception.h"

namespace {

using testenv::ChildProcess;

// What a lock attempt ended with: "locked", or the exception's kind and message.
struct LockOutcome {
  std::string kind;
  std::string message;
};

LockOutcome tryLock(wox::Mutex& mutex, unsigned timeoutMs) {
  try {
    mutex.lock(timeoutMs);
    return {"locked", ""};
  } catch (const wox::CodeRetryException& e) {
    return {"retry", e.message()};
  } catch (const wox::FatalException& e) {
    return {"fatal", e.message()};
  }
}

// Whether another thread can take the named mutex right now (it lets go again at once).
bool freeForOthers(const std::string& name) {
  bool taken = false;
  std::thread([&] {
    wox::Mutex other(name);
    taken = tryLock(other, 0).kind == "locked";
  }).join();
  return taken;
}

// Whether a named mutex exists, that is whether any handle to it is still open.
bool exists(const std::string& name) {
  const HANDLE handle = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (handle) CloseHandle(handle);
  return handle != nullptr;
}

TEST(Mutex, TwoObjectsOfOneNameInOneThreadBothLock) {
  wox::Mutex first("Global\\receivers");
  wox::Mutex second("Global\\receivers");
  EXPECT_EQ(tryLock(first, 10).kind, "locked");
  EXPECT_EQ(tryLock(second, 10).kind, "locked");
  EXPECT_FALSE(freeForOthers("Global\\receivers"));
  first.unlock();
  EXPECT_FALSE(freeForOthers("Global\\receivers")) << "each object must be unlocked";
  second.unlock();
  EXPECT_TRUE(freeForOthers("Global\\receivers"));
}

TEST(Mutex, LockingTwiceThroughOneObjectTakesItOnce) {
  wox::Mutex mutex("once");
  mutex.lock(0);
  mutex.lock(0);
  EXPECT_TRUE(mutex.locked());
  mutex.unlock();
  EXPECT_FALSE(mutex.locked());
  EXPECT_TRUE(freeForOthers("once"));
  mutex.unlock();  // not locked: nothing
}

TEST(Mutex, CloseDestructionAndASecondCreateLetGo) {
  {
    wox::Mutex held("scoped", 0);
    EXPECT_TRUE(held.locked());
    EXPECT_FALSE(freeForOthers("scoped"));
  }
  EXPECT_TRUE(freeForOthers("scoped"));

  wox::Mutex mutex("closed", 0);
  EXPECT_NE(mutex.close(), 0);
  EXPECT_FALSE(mutex.locked());
  EXPECT_TRUE(freeForOthers("closed"));

  wox::Mutex replaced("replaced", 0);
  replaced.create("replacement");
  EXPECT_FALSE(replaced.locked()) << "the first mutex is unlocked";
  EXPECT_FALSE(exists("replaced")) << "and its handle closed";
  EXPECT_TRUE(freeForOthers("replaced"));
  EXPECT_EQ(tryLock(replaced, 0).kind, "locked");
  EXPECT_FALSE(freeForOthers("replacement"));
}

TEST(Mutex, FailedSystemCallsAreReported) {
  // An unlock from a thread that does not hold the lock fails and leaves the object locked.
  wox::Mutex mutex("owned", 0);
  LockOutcome unlockElsewhere;
  std::thread([&] {
    try {
      mutex.unlock();
    } catch (const wox::FatalException& e) {
      unlockElsewhere = {"fatal", e.message()};
    }
  }).join();
  EXPECT_EQ(unlockElsewhere.kind, "fatal");
  EXPECT_EQ(woxtest::textAfterLocation(unlockElsewhere.message, "mutex.cpp"), "ReleaseMutex failure:288");
  EXPECT_TRUE(mutex.locked());
  mutex.unlock();

  // A mutex that cannot be created (here: the runtime folder is open to others).
  const std::string folder = testenv::testDirectory() + "/open-run";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  std::string createFailure;
  try {
    const testenv::ScopedEnv runtime("ZAMO_RUNTIME_DIR", folder);
    wox::Mutex refused("PluginMemo");
  } catch (const wox::FatalException& e) {
    createFailure = e.message();
  }
  EXPECT_EQ(woxtest::textAfterLocation(createFailure, "mutex.cpp"), "CreateMutex failure:5, name = PluginMemo");
}

// A child that holds the named mutex until the parent signals it (or kills it).
std::unique_ptr<ChildProcess> startHolder(const std::string& name) {
  return std::make_unique<ChildProcess>([name](ChildProcess::Channel& channel) {
    wox::Mutex mutex(name, 0);
    channel.signal();
    channel.await();
    return 0;
  });
}

TEST(MutexAcrossProcesses, HeldElsewhereTimesOut) {
  auto holder = startHolder("Global\\__CAMERA_MUTEX__");
  ASSERT_TRUE(holder->channel().await());

  wox::Mutex mutex("Global\\__CAMERA_MUTEX__");
  const auto start = std::chrono::steady_clock::now();
  try {
    mutex.lock(30);
    ADD_FAILURE() << "locked a held mutex";
  } catch (const wox::CodeRetryException& e) {
    EXPECT_EQ(e.message(), "Mutex timeout");
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_FALSE(mutex.locked());

  // The constructor that locks closes its handle again when the lock times out.
  EXPECT_THROW(wox::Mutex("Global\\__CAMERA_MUTEX__", 0), wox::CodeRetryException);

  holder->channel().signal();
  EXPECT_EQ(holder->wait(), 0);
  EXPECT_EQ(tryLock(mutex, 0).kind, "locked");
  EXPECT_NE(mutex.close(), 0);
  EXPECT_FALSE(exists("Global\\__CAMERA_MUTEX__")) << "the failed constructor left a handle open";
}

TEST(MutexAcrossProcesses, KilledHolderIsReportedOnceAndLeavesTheMutexFree) {
  auto holder = startHolder("Global\\Open Check Mutex");
  ASSERT_TRUE(holder->channel().await());
  wox::Mutex mutex("Global\\Open Check Mutex");
  holder->kill();

  const LockOutcome abandoned = tryLock(mutex, 5000);
  EXPECT_EQ(abandoned.kind, "fatal");
  EXPECT_EQ(woxtest::textAfterLocation(abandoned.message, "mutex.cpp"), "Never be thrown: Mutex abandoed");
  EXPECT_FALSE(mutex.locked());
  EXPECT_TRUE(freeForOthers("Global\\Open Check Mutex")) << "nobody is left holding it unknowingly";
  EXPECT_EQ(tryLock(mutex, 0).kind, "locked");
  EXPECT_NE(mutex.close(), 0);
}

}  // namespace
