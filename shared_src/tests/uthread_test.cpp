/*
 * Tests the thread base class: starting, joining, exit codes, handle lifetime, priorities and
 * destruction during a run. Small subclasses supply the run method, and its result is read back
 * through the thread handle as an exit code. The destruction test is the intricate one: thread and
 * test meet at two one-shot signals, and a replaced operator delete records when the memory is
 * given back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "winsys/handles.h"
#include "wox/uthread.h"

namespace {

// A one-shot signal between threads.
class Signal {
public:
  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked under the lock before sleeping, so a set that came earlier is not
    // missed, and a spurious wake-up does not end the wait.
    changed_.wait(lock, [this] { return set_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

class ReturnsValue : public wox::UThread {
public:
  explicit ReturnsValue(int value) : value_(value) {}
  // finish is called here, not left to the base destructor, because by then value_ is gone and run
  // would no longer resolve to this class.
  ~ReturnsValue() override { finish(true); }

protected:
  int run() override { return value_; }

private:
  const int value_;
};

DWORD exitCodeOf(HANDLE thread) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  return code;
}

TEST(UThread, JoinWithoutStartReturnsAtOnce) {
  wox::UThread thread;
  EXPECT_EQ(thread.getThreadHandle(), nullptr);
  EXPECT_EQ(thread.join(), S_OK);
  EXPECT_EQ(thread.finish(true), 0);
  // Without a thread there is nothing to resume, and the answer is -1 as a DWORD; for a thread
  // that was started and has ended, the next test expects 0.
  EXPECT_EQ(thread.resume(), static_cast<DWORD>(-1));
}

TEST(UThread, RunResultBecomesTheExitCodeAndTheHandleOutlivesTheThread) {
  ReturnsValue thread(-7);
  ASSERT_EQ(thread.start(THREAD_PRIORITY_NORMAL), S_OK);
  ASSERT_EQ(thread.join(), S_OK);
  HANDLE first = thread.getThreadHandle();
  ASSERT_NE(first, nullptr);
  // Exit codes are unsigned 32-bit numbers, so -7 comes back as 4294967289; the cast makes the two
  // sides comparable.
  EXPECT_EQ(exitCodeOf(first), static_cast<DWORD>(-7));
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(thread.resume(), 0u);

  // A second start replaces the ended thread and closes its handle.
  ASSERT_EQ(thread.start(THREAD_PRIORITY_NORMAL), S_OK);
  ASSERT_EQ(thread.join(), S_OK);
  EXPECT_NE(thread.getThreadHandle(), first);
  // The wait succeeded on this handle above; that it fails now shows the restart closed it. Code
  // that keeps a copy of the handle must therefore not use it after another start.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
  EXPECT_EQ(exitCodeOf(thread.getThreadHandle()), static_cast<DWORD>(-7));
}

TEST(UThread, DefaultRunEndsWithZero) {
  wox::UThread thread;
  ASSERT_EQ(thread.start(THREAD_PRIORITY_NORMAL), S_OK);
  ASSERT_EQ(thread.join(), S_OK);
  EXPECT_EQ(exitCodeOf(thread.getThreadHandle()), 0u);
}

TEST(UThread, JoinFromInsideRunFailsInsteadOfWaitingForItself) {
  class JoinsItself : public wox::UThread {
  public:
    ~JoinsItself() override { finish(true); }
    // Both results start with values that differ from those expected, E_FAIL and 0, so the checks
    // also prove that run got as far as storing them.
    std::atomic<HRESULT> joinResult{S_OK};
    std::atomic<int> finishResult{-1};

  protected:
    int run() override {
      joinResult = join();
      finishResult = finish(true);
      return 0;
    }
  };
  JoinsItself thread;
  ASSERT_EQ(thread.start(THREAD_PRIORITY_NORMAL), S_OK);
  ASSERT_EQ(thread.join(), S_OK);
  EXPECT_EQ(thread.joinResult, E_FAIL);
  EXPECT_EQ(thread.finishResult, 0);
}

// run can only go on once the destructor has begun; it then watches for a while whether the object
// is freed under it, which only a destructor that does not wait lets happen.
struct DestructionWatch {
  Signal running;
  Signal destroying;
  std::atomic<bool> freed{false};
  std::atomic<bool> freedWhileRunning{false};
  std::atomic<bool> runReturned{false};
};

DestructionWatch* activeWatch = nullptr;  // set by the test before the object is made

class WaitsForDestruction : public wox::UThread {
public:
  explicit WaitsForDestruction(DestructionWatch& watch) : watch_(&watch) {}
  ~WaitsForDestruction() override { watch_->destroying.set(); }
  // Runs after all destructors, when the object's members are gone, and receives only raw memory.
  // That is why it reaches the watch through the global pointer.
  static void operator delete(void* object) {
    activeWatch->freed = true;
    ::operator delete(object);
  }

protected:
  int run() override {
    DestructionWatch* watch = watch_;  // the member is not read once destruction has begun
    watch->running.set();
    watch->destroying.wait();
    // The loop is bounded because a destructor that waits never sets freed while run is active;
    // without the limit, run and the destructor would wait for each other forever.
    for (int i = 0; i < 20000 && !watch->freed; ++i) std::this_thread::yield();
    watch->freedWhileRunning = watch->freed.load();
    watch->runReturned = true;
    return 0;
  }

private:
  DestructionWatch* watch_;
};

TEST(UThread, DestructorWaitsForRunToReturn) {
  DestructionWatch watch;
  activeWatch = &watch;
  auto* thread = new WaitsForDestruction(watch);
  ASSERT_EQ(thread->start(THREAD_PRIORITY_NORMAL), S_OK);
  // Deletion must not begin before run is under way, or the test would not cover a destructor that
  // meets a running thread.
  watch.running.wait();
  delete thread;
  EXPECT_TRUE(watch.runReturned);
  EXPECT_FALSE(watch.freedWhileRunning);
}

TEST(UThread, PriorityIsPassedOnUnchanged) {
  const int priorities[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_LOWEST,
                            THREAD_PRIORITY_TIME_CRITICAL};
  for (int priority : priorities) {
    ReturnsValue thread(0);
    ASSERT_EQ(thread.start(priority), S_OK);
    thread.join();
    // The priority is read after the thread has ended, which works because the object still holds
    // the handle.
    EXPECT_EQ(GetThreadPriority(thread.getThreadHandle()), priority);
  }
  ReturnsValue thread(5);
  ASSERT_EQ(thread.start(12345), S_OK);  // not a priority: the thread runs at the normal one
  thread.join();
  EXPECT_EQ(GetThreadPriority(thread.getThreadHandle()), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(exitCodeOf(thread.getThreadHandle()), 5u);
}

}  // namespace
