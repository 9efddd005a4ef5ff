/*
 * Tests events, and waits on one or several handles, within one process. Most checks use a timeout
 * of 0, which reads the state without blocking; where a second thread takes part, it sets an event
 * or holds a mutex. A successful wait can change the object, as it resets an auto-reset event and
 * takes ownership of a mutex, so the order of the waits is part of what is checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "owned_handle.h"
#include "winsys/errors.h"
#include "winsys/section.h"
#include "winsys/sync.h"

namespace {

using testenv::OwnedHandle;

OwnedHandle event(bool manualReset, bool signalled = false) {
  return OwnedHandle(CreateEventA(nullptr, manualReset, signalled, nullptr));
}

TEST(Event, ManualAndAutoReset) {
  struct Case {
    bool manual;
    bool initial;
    // Answers of two waits in a row: the first one uses up the signal of an auto-reset event,
    // while a manual-reset event stays signalled for the second.
    DWORD first, second;
  } cases[] = {
      {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.manual) + std::to_string(c.initial));
    OwnedHandle e = event(c.manual, c.initial);
    EXPECT_EQ(WaitForSingleObject(e.get(), 0), c.first);
    EXPECT_EQ(WaitForSingleObject(e.get(), 0), c.second);
    EXPECT_TRUE(SetEvent(e.get()));
    EXPECT_EQ(WaitForSingleObject(e.get(), 0), WAIT_OBJECT_0);
    // Matters for the manual-reset event; the wait above has already reset the other kind.
    EXPECT_TRUE(ResetEvent(e.get()));
    EXPECT_EQ(WaitForSingleObject(e.get(), 0), WAIT_TIMEOUT);
  }
  EXPECT_FALSE(SetEvent(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Event, WaitEndsWhenAnotherThreadSetsIt) {
  OwnedHandle e = event(false);
  // The signal stays until a wait takes it, so the test holds whether the thread sets the event
  // before or after the wait begins.
  std::thread setter([&] { SetEvent(e.get()); });
  EXPECT_EQ(WaitForSingleObject(e.get(), 5000), WAIT_OBJECT_0);
  setter.join();
  const auto start = std::chrono::steady_clock::now();
  // The first wait took the signal, so this one has to last its full time.
  EXPECT_EQ(WaitForSingleObject(e.get(), 25), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(WaitForMultiple, GivesTheFirstSignalledAndTakesOnlyThatOne) {
  OwnedHandle a = event(false), b = event(false), c = event(false);
  const HANDLE handles[] = {a.get(), b.get(), c.get()};
  // Set in the opposite order to the array, to show that the index decides and not the time of
  // setting.
  SetEvent(c.get());
  SetEvent(b.get());
  // Takes b at index 1 and leaves c signalled, so the next call answers index 2 and the third
  // finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(WaitForMultiple, WokenByAnotherThread) {
  OwnedHandle a = event(true), b = event(false);
  const HANDLE handles[] = {a.get(), b.get()};
  std::thread setter([&] { SetEvent(b.get()); });
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  setter.join();
}

TEST(WaitForMultiple, MutexesAmongEvents) {
  OwnedHandle idle = event(true);
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "among"));
  const HANDLE handles[] = {idle.get(), mutex.get()};

  std::thread([&] { WaitForSingleObject(mutex.get(), 0); }).join();  // its owner ends holding it
  // idle is never set, so the answer comes from the mutex at index 1. An abandoned mutex still
  // passes to the waiting thread, which is why the release below succeeds.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 1000), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));

  // A mutex that another thread releases while the wait runs.
  std::promise<void> held;
  std::thread holder([&] {
    WaitForSingleObject(mutex.get(), INFINITE);
    held.set_value();
    ReleaseMutex(mutex.get());
  });
  // Without this, the wait below could take the mutex before the holder ever had it.
  held.get_future().wait();
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);
  holder.join();
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(WaitForMultiple, RefusesBadArguments) {
  // Manual-reset and signalled, so that the waits that succeed do not use up the signal for later
  // rows, and a refusal cannot be mistaken for a timeout.
  OwnedHandle a = event(true, true), b = event(true, true);
  OwnedHandle section(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr));
  const HANDLE pair[] = {a.get(), b.get()};
  // The signalled event comes first, yet the call must fail: a bad handle counts even behind one
  // that could end the wait.
  const HANDLE withNull[] = {a.get(), nullptr};
  const HANDLE withSection[] = {section.get(), a.get()};
  // One more than the 64 handles a single call accepts; the "64" row passes the same array with
  // the highest allowed count.
  HANDLE many[65];
  for (HANDLE& h : many) h = a.get();
  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    // Waiting for all is refused for two handles, though both are signalled. With one handle it
    // means the same as waiting for any, and works.
    BOOL waitAll;
    DWORD result;
    DWORD error;
  } cases[] = {
      {"none", 0, pair, FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
      {"too many", 65, many, FALSE, WAIT_FAILED, ERROR_INVALID_PARAMETER},
      {"64", 64, many, FALSE, WAIT_OBJECT_0, ERROR_SUCCESS},
      {"null handle", 2, withNull, FALSE, WAIT_FAILED, ERROR_INVALID_HANDLE},
      {"not waitable", 2, withSection, FALSE, WAIT_FAILED, ERROR_INVALID_HANDLE},
      {"all of two", 2, pair, TRUE, WAIT_FAILED, ERROR_NOT_SUPPORTED},
      {"all of one", 1, pair, TRUE, WAIT_OBJECT_0, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    // The rows that succeed expect the error to be still ERROR_SUCCESS afterwards, so a value left
    // by the row before must not remain.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), c.result) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

}  // namespace
