/*
 * Starts real threads and checks what their handles report: wait results, exit codes, ids,
 * priorities and last errors. Four of the tests hand recordAndReturn42 a Probe on their own stack,
 * so each waits for the thread to end before the Probe goes out of scope. Creating the thread
 * suspended gives a test a stretch in which it cannot have run, and ResumeThread ends that
 * stretch. The other two tests need no Probe: one passes values that name no thread, the other
 * compares last errors between two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "winsys/thread.h"

namespace {

// The new thread writes it and the test reads it, hence the atomics. threadId is stored before
// ran, so whoever sees ran as true also sees the id.
struct Probe {
  std::atomic<bool> ran{false};
  std::atomic<DWORD> threadId{0};
};

DWORD recordAndReturn42(LPVOID parameter) {
  auto* probe = static_cast<Probe*>(parameter);
  probe->threadId = GetCurrentThreadId();
  probe->ran = true;
  // Becomes the thread's exit code. It differs from STILL_ACTIVE, so a finished thread cannot be
  // taken for a running one.
  return 42;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterTheLastResume) {
  Probe probe;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, recordAndReturn42, &probe, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  // A zero timeout only polls: a thread that has not ended is not signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_FALSE(probe.ran);

  // The result is the suspend count before the call: 1 here, which drops to 0 and lets the thread
  // run.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(ResumeThread(thread), 0u);  // not suspended any more
  EXPECT_TRUE(probe.ran);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(probe.threadId, id);
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Thread, ClosedHandleNoLongerNamesTheThread) {
  Probe probe;
  HANDLE thread = CreateThread(nullptr, 64 * 1024, recordAndReturn42, &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(probe.ran);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, EndOfThreadWakesAMultiObjectWait) {
  Probe probe;
  // Manual-reset and never set, so only the thread can satisfy the waits below.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, recordAndReturn42, &probe, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  const HANDLE handles[] = {never, thread};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_TIMEOUT);
  ResumeThread(thread);
  // The result is WAIT_OBJECT_0 plus the index of the signalled handle; the thread sits at index
  // 1.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(probe.ran);
  CloseHandle(thread);
  CloseHandle(never);
}

TEST(Thread, PriorityIsCheckedAndKept) {
  Probe probe;
  HANDLE thread = CreateThread(nullptr, 0, recordAndReturn42, &probe, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  struct Case {
    int priority;
    bool accepted;
  };
  const Case cases[] = {{THREAD_PRIORITY_IDLE, true},     {THREAD_PRIORITY_LOWEST, true},
                        {THREAD_PRIORITY_HIGHEST, true},  {THREAD_PRIORITY_TIME_CRITICAL, true},
                        {3, false},                       {-3, false},
                        {16, false},                      {THREAD_PRIORITY_ABOVE_NORMAL, true}};
  // Carries over from case to case: the refused 3, -3 and 16 must leave the time-critical priority
  // set before them.
  int expected = THREAD_PRIORITY_NORMAL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    EXPECT_EQ(SetThreadPriority(thread, c.priority), c.accepted ? TRUE : FALSE);
    if (c.accepted) expected = c.priority;
    else EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(thread), expected);
  }
  // Without the resume the endless wait below would never return.
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST(Thread, CallsOnHandlesThatAreNoThreadsFail) {
  const HANDLE notThreads[] = {nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x7777)};
  for (HANDLE handle : notThreads) {
    DWORD code = 0;
    // Cleared in each round, so that the error checked below comes from this round's ResumeThread.
    SetLastError(0);
    EXPECT_EQ(ResumeThread(handle), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetExitCodeThread(handle, &code));
    EXPECT_FALSE(SetThreadPriority(handle, 0));
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetThreadId(handle), 0u);
  }
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Each thread keeps its own last error: a failure on one thread must not show up as the
// reason for another thread's call.
TEST(Thread, LastErrorBelongsToTheThreadThatSetIt) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts as non-zero, so reading ERROR_SUCCESS later proves that the lambda stored it.
  DWORD seenByOther = 1;
  DWORD keptByOther = 0;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
    keptByOther = GetLastError();
  });
  other.join();
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(keptByOther, ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
