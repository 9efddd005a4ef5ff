/*
 * Checks the process affinity calls against what the kernel reports for single threads through
 * pthread_getaffinity_np. The tests read the current masks first and derive the masks they set
 * from them, so they do not depend on the machine's number of CPUs.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "winsys/errors.h"
#include "winsys/process.h"

namespace {

DWORD_PTR threadMask(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(thread, sizeof set, &set), 0);
  DWORD_PTR mask = 0;
  // Bit n stands for CPU n. CPUs from 64 up do not fit the mask and are left out.
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

// ~mask + 1 is the negated mask, which shares just the lowest set bit with it: 12 (1100) gives 4
// (0100), and 0 gives 0.
DWORD_PTR lowestBit(DWORD_PTR mask) { return mask & (~mask + 1); }

TEST(Affinity, ProcessMaskIsWithinTheSystemMask) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_NE(process, 0u);
  EXPECT_EQ(process & ~system, 0u);
  EXPECT_EQ(process, threadMask(pthread_self()) & system);
}

TEST(Affinity, NewMaskReachesEveryThreadOfTheProcess) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  // A CPU taken from the current mask is one the process may already use.
  const DWORD_PTR single = lowestBit(process);

  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  // Started before the mask changes and kept waiting, so that its own mask can be read while it
  // lives and shows that the change reaches existing threads too.
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return release; });
  });
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), single));
  EXPECT_EQ(threadMask(pthread_self()), single);
  EXPECT_EQ(threadMask(other.native_handle()), single);
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  other.join();
  DWORD_PTR now = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &now, &system));
  EXPECT_EQ(now, single);
}

TEST(Affinity, BadMasksAndHandlesAreRefused) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  // An empty mask, and one that names no CPU of the system.
  const DWORD_PTR bad[] = {0, ~system};
  for (DWORD_PTR mask : bad) {
    SetLastError(0);
    EXPECT_FALSE(SetProcessAffinityMask(GetCurrentProcess(), mask));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(GetProcessAffinityMask(reinterpret_cast<HANDLE>(0x7777), &process, &system));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetProcessAffinityMask(reinterpret_cast<HANDLE>(0x7777), 1));
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
}

}  // namespace
