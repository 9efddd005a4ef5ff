/*
 * Checks mutexes shared by name between threads and processes: ownership, counting, time-outs,
 * lifetime and what a dead owner leaves behind. Ownership belongs to a thread, so questions about
 * another owner are asked through onOtherThread or a ChildProcess. A child and its test keep in
 * step through the channel: the child signals once it holds the mutex, then awaits permission to
 * go on, so no step relies on timing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "owned_handle.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"
#include "winsys/section.h"
#include "winsys/sync.h"

namespace {

using testenv::ChildProcess;
using testenv::OwnedHandle;

// Runs f on another thread and returns its result.
template <class F>
auto onOtherThread(F f) {
  // Built before the thread starts, so the result type needs a default constructor. The join makes
  // the write visible here.
  decltype(f()) result{};
  std::thread([&] { result = f(); }).join();
  return result;
}

// Carries the error along with the result, since the last error belongs to the thread that made
// the call.
struct Outcome {
  DWORD result;
  DWORD error;
};

Outcome releaseOnOtherThread(HANDLE mutex) {
  return onOtherThread([mutex] {
    // Released in a statement of its own, so that GetLastError is read after it.
    const BOOL released = ReleaseMutex(mutex);
    return Outcome{static_cast<DWORD>(released), GetLastError()};
  });
}

TEST(NamedMutex, RecursivePerThreadAndReleasedOnlyByItsOwner) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "counted"));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  // The owner does not block on its own mutex; the count is now two and needs two releases.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);

  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex.get(), 0); }), WAIT_TIMEOUT);
  const Outcome foreign = releaseOnOtherThread(mutex.get());
  EXPECT_EQ(foreign.result, static_cast<DWORD>(FALSE));
  EXPECT_EQ(foreign.error, ERROR_NOT_OWNER);

  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex.get(), 0); }), WAIT_TIMEOUT)
      << "one of two acquisitions is still held";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_FALSE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

  EXPECT_EQ(onOtherThread([&] {
              const DWORD result = WaitForSingleObject(mutex.get(), 0);
              // Released before the thread ends, as the mutex would otherwise be left abandoned.
              ReleaseMutex(mutex.get());
              return result;
            }),
            WAIT_OBJECT_0);
}

TEST(NamedMutex, NamesExistenceAndLifetime) {
  // The prefixes "Global\" and "Local\" do not make separate names: this handle, the plain
  // "single" and "Local\single" must reach the same object.
  OwnedHandle first(CreateMutexA(nullptr, FALSE, "Global\\single"));
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  OwnedHandle second(CreateMutexA(nullptr, FALSE, "single"));
  ASSERT_TRUE(second);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  OwnedHandle opened(OpenMutexA(SYNCHRONIZE, FALSE, "Local\\single"));
  ASSERT_TRUE(opened);

  // One object behind all three handles.
  ASSERT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(opened.get(), 0); }), WAIT_TIMEOUT);
  // Taken through the first handle and released through the second: the thread owns the object,
  // not a handle.
  EXPECT_TRUE(ReleaseMutex(second.get()));

  EXPECT_FALSE(OpenMutexA(SYNCHRONIZE, FALSE, "other"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(OpenMutexA(SYNCHRONIZE, FALSE, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // After the last close the name is free: a program that checks for a running instance this way
  // must not see one that has ended.
  first.reset();
  second.reset();
  opened.reset();
  OwnedHandle again(CreateMutexA(nullptr, FALSE, "single"));
  ASSERT_TRUE(again);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(NamedMutex, InitialOwnerOnlyForTheCreator) {
  OwnedHandle created(CreateMutexA(nullptr, TRUE, "owned"));
  ASSERT_TRUE(created);
  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(created.get(), 0); }), WAIT_TIMEOUT);

  // Run on another thread because this one already owns the mutex, so here a release would succeed
  // and prove nothing.
  const Outcome existing = onOtherThread([] {
    OwnedHandle opened(CreateMutexA(nullptr, TRUE, "owned"));
    // Read before ReleaseMutex, which sets an error of its own.
    const DWORD disposition = GetLastError();
    ReleaseMutex(opened.get());
    return Outcome{disposition, GetLastError()};
  });
  EXPECT_EQ(existing.result, ERROR_ALREADY_EXISTS);
  EXPECT_EQ(existing.error, ERROR_NOT_OWNER) << "an existing mutex is not taken by CreateMutexA";
  EXPECT_TRUE(ReleaseMutex(created.get()));
  EXPECT_FALSE(ReleaseMutex(created.get()));

  OwnedHandle unnamed(CreateMutexA(nullptr, TRUE, nullptr));
  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(unnamed.get(), 0); }), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(unnamed.get()));
}

TEST(NamedMutex, TimedWaitLastsItsTime) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "timed"));
  ChildProcess holder([](ChildProcess::Channel& channel) {
    HANDLE own = CreateMutexA(nullptr, TRUE, "timed");
    // The test made the mutex first, so asking for initial ownership has no effect here and the
    // child must take it with a wait.
    if (GetLastError() != ERROR_ALREADY_EXISTS || WaitForSingleObject(own, 0) != WAIT_OBJECT_0) return 1;
    channel.signal();
    channel.await();
    return 0;
  });
  ASSERT_TRUE(holder.channel().await());
  for (DWORD timeout : {0u, 1u, 30u}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(mutex.get(), timeout), WAIT_TIMEOUT);
    // Only a lower bound is checked; a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeout));
  }
  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
}

// Under a test's clock the time-out of a busy mutex passes on that clock, and a holder that lets go
// during the wait is seen at once.
TEST(NamedMutex, TimedWaitPassesOnAReplacedClock) {
  // Lets the mutex go in the middle of a wait. At the first pause it tells the holder to release
  // and waits for its confirmation before moving the time on; later pauses just move the time.
  // With a null holder it acts as a plain manual clock.
  class ReleasingClock : public winsys::ManualClock {
  public:
    explicit ReleasingClock(ChildProcess::Channel* holder) : holder_(holder) {}
    void sleepMs(DWORD ms) override {
      if (holder_) {
        holder_->signal();
        EXPECT_TRUE(holder_->await()) << "the holder let go";
        // Cleared so that the exchange with the holder happens once.
        holder_ = nullptr;
      }
      ManualClock::sleepMs(ms);
    }

  private:
    ChildProcess::Channel* holder_;
  };
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "clocked"));
  ChildProcess holder([](ChildProcess::Channel& channel) {
    HANDLE own = CreateMutexA(nullptr, TRUE, "clocked");
    if (GetLastError() != ERROR_ALREADY_EXISTS || WaitForSingleObject(own, 0) != WAIT_OBJECT_0) return 1;
    channel.signal();
    // The first await ends when the clock signals during the second wait; the one after the
    // release keeps the child alive until the test is done.
    channel.await();
    ReleaseMutex(own);
    channel.signal();
    channel.await();
    return 0;
  });
  ASSERT_TRUE(holder.channel().await());
  {
    ReleasingClock clock(nullptr);
    winsys::ScopedClock useClock(clock);
    const std::uint64_t start = clock.nowMs();
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 30000), WAIT_TIMEOUT);
    // Exactly the whole time-out passes on the clock, and the test does not spend 30 seconds.
    EXPECT_EQ(clock.nowMs() - start, 30000u);
  }
  {
    ReleasingClock clock(&holder.channel());
    winsys::ScopedClock useClock(clock);
    const std::uint64_t start = clock.nowMs();
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 30000), WAIT_OBJECT_0);
    // The wait must end by finding the mutex free, not by running out of time.
    EXPECT_LT(clock.nowMs() - start, 30000u);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
  }
  holder.channel().signal();
  EXPECT_EQ(holder.wait(), 0);
}

TEST(NamedMutex, OwnerThreadThatEndedLeavesItAbandoned) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "left"));
  // The thread ends without releasing what it took.
  std::thread([&] { WaitForSingleObject(mutex.get(), 0); }).join();
  // An abandoned mutex still goes to the waiter, which has to release it like any other.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 1000), WAIT_ABANDONED);
  EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex.get(), 0); }), WAIT_TIMEOUT)
      << "the waiter owns an abandoned mutex";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  // Abandonment is reported once; after a proper release the next wait is an ordinary one.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(NamedMutexAcrossProcesses, KilledOwnerLeavesItAbandoned) {
  ChildProcess holder([](ChildProcess::Channel& channel) {
    HANDLE own = CreateMutexA(nullptr, TRUE, "camera");
    channel.signal();
    // Keeps the child alive and owning the mutex until it is killed.
    channel.await();
    return own ? 0 : 1;
  });
  ASSERT_TRUE(holder.channel().await());
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "Global\\camera"));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Shows that the owner is still alive, so that the abandonment below comes from the kill.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 20), WAIT_TIMEOUT);
  holder.kill();
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(NamedMutexAcrossProcesses, FileOfACreatorThatDiedCountsAsGone) {
  ChildProcess creator([](ChildProcess::Channel&) {
    HANDLE own = CreateMutexA(nullptr, TRUE, "orphan");
    return own ? 0 : 1;  // ends holding it, without closing
  });
  ASSERT_EQ(creator.wait(), 0);
  struct stat st {};
  // The file outlives its creator, so the next creation really meets a leftover.
  ASSERT_EQ(stat(winsys::runtimeObjectPath("mtx", "orphan").c_str(), &st), 0);

  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "orphan"));
  ASSERT_TRUE(mutex);
  // Success instead of ERROR_ALREADY_EXISTS means a new object was made. The wait below therefore
  // gives WAIT_OBJECT_0 and not WAIT_ABANDONED, although the child ended as owner.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(NamedMutex, WrongHandles) {
  // A valid handle of the wrong kind must be refused just like a null one.
  OwnedHandle section(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "notamutex"));
  EXPECT_FALSE(ReleaseMutex(section.get()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(section.get(), 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A name of 300 characters is over the limit, and no handle is returned.
  EXPECT_FALSE(CreateMutexA(nullptr, FALSE, std::string(300, 'n').c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
