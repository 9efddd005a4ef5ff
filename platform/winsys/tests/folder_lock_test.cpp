// The folder locks that order creation, closing and clean-up of runtime objects: a holder that is
// stopped makes nobody wait for ever, and a lock file that is no lock stops creation instead of being
// ignored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "child_process.h"
#include "named_object_file.h"
#include "owned_handle.h"
#include "stopped_lock_holder.h"
#include "test_env.h"
#include "window_fixture.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"
#include "winsys/section.h"
#include "winsys/sync.h"

namespace {

using testenv::ChildProcess;
using testenv::OwnedHandle;
using testenv::StoppedLockHolder;

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string lockPath(const char* kind) { return winsys::runtimeDirectory() + "/.lock." + kind; }

// One kind of object and how to make one; the maker answers ERROR_SUCCESS or the call's error, and
// closes what it made.
struct Kind {
  const char* kind;
  std::function<DWORD()> create;
};

DWORD madeOrError(bool made) { return made ? ERROR_SUCCESS : GetLastError(); }

const Kind kKinds[] = {
    {"sec",
     [] {
       OwnedHandle section(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "made"));
       return madeOrError(section != nullptr);
     }},
    {"mtx",
     [] {
       OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "madeMutex"));
       return madeOrError(mutex != nullptr);
     }},
    {"wnd",
     [] {
       const HWND window = windowtest::createTestWindow();
       const DWORD result = madeOrError(window != nullptr);
       if (window) DestroyWindow(window);
       return result;
     }},
};

// Time as the bounded waits see it: moves only when they pause.
class FolderLockTest : public ::testing::Test {
protected:
  void SetUp() override { winsys::removeStaleRuntimeObjects(); }
  winsys::ManualClock clock;
  winsys::ScopedClock useClock{clock};
};

TEST_F(FolderLockTest, AStoppedHolderMakesCreationFailWithinItsBoundAndThenAllWorks) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.kind);
    StoppedLockHolder holder(k.kind);
    ASSERT_TRUE(holder.stopped());

    // The clean-up a program runs at its start neither waits nor fails.
    const auto before = std::chrono::steady_clock::now();
    const std::uint64_t startMs = clock.nowMs();
    winsys::removeStaleRuntimeObjects();
    EXPECT_EQ(clock.nowMs(), startMs);

    testing::internal::CaptureStderr();
    EXPECT_EQ(k.create(), ERROR_TIMEOUT);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::uint64_t waited = clock.nowMs() - startMs;
    EXPECT_GE(waited, winsys::detail::kFolderLockWaitMs);
    EXPECT_LT(waited, winsys::detail::kFolderLockWaitMs + 100);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_NE(log.find(lockPath(k.kind)), std::string::npos) << log;
    EXPECT_NE(log.find("error 1460"), std::string::npos) << log;

    ASSERT_TRUE(holder.resume());
    EXPECT_EQ(k.create(), ERROR_SUCCESS);
  }
}

TEST_F(FolderLockTest, AStoppedHolderMakesClosingFailWithinItsBoundAndTheCleanUpTakesTheRest) {
  struct Case {
    const char* kind;
    std::function<HANDLE()> open;
    std::string path;
  } cases[] = {
      {"sec", [] { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "closed"); },
       winsys::runtimeObjectPath("sec", "closed")},
      {"mtx", [] { return CreateMutexA(nullptr, FALSE, "closedMutex"); }, winsys::runtimeObjectPath("mtx", "closedMutex")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const HANDLE handle = c.open();
    ASSERT_TRUE(handle);
    StoppedLockHolder holder(c.kind);
    ASSERT_TRUE(holder.stopped());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(lockPath(c.kind)), std::string::npos);
    EXPECT_FALSE(CloseHandle(handle));  // gone all the same
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(exists(c.path));

    ASSERT_TRUE(holder.resume());
    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 1);
    EXPECT_FALSE(exists(c.path));
  }
}

// The clean-up runs on the real clock here: it must not pause at all for a busy kind.
TEST(FolderLockCleanUp, SkipsTheKindsThatAreBusyAndCleansThemNextTime) {
  for (const Kind& busy : kKinds) {
    SCOPED_TRACE(busy.kind);
    winsys::removeStaleRuntimeObjects();
    ChildProcess dead([](ChildProcess::Channel&) {
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "left");
      CreateMutexA(nullptr, FALSE, "leftMutex");
      return windowtest::createTestWindow() ? 0 : 1;  // ends without closing anything
    });
    ASSERT_EQ(dead.wait(), 0);
    StoppedLockHolder holder(busy.kind);
    ASSERT_TRUE(holder.stopped());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    ASSERT_TRUE(holder.resume());
    EXPECT_EQ(winsys::removeStaleRuntimeObjects(), 1);
  }
}

// A lock file replaced by a folder or a link: creation stops with a clear error, a section that is
// mapped keeps its size and bytes, and the link's target is neither locked nor changed.
TEST(FolderLockFile, ThatIsNoPlainFileStopsCreationAndTouchesNothing) {
  const std::string target = testenv::testDirectory() + "/target";
  struct Shape {
    const char* name;
    int (*make)(const std::string& path, const std::string& target);
  } shapes[] = {
      {"folder", [](const std::string& p, const std::string&) { return mkdir(p.c_str(), 0700); }},
      {"link to a file", [](const std::string& p, const std::string& t) { return symlink(t.c_str(), p.c_str()); }},
      {"link to nothing",
       [](const std::string& p, const std::string& t) { return symlink((t + ".none").c_str(), p.c_str()); }},
  };
  OwnedHandle shared(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "made"));
  ASSERT_TRUE(shared);
  auto* bytes = static_cast<char*>(MapViewOfFile(shared.get(), FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_TRUE(bytes);
  std::memset(bytes, 'x', 4096);
  const std::string sectionFile = winsys::runtimeObjectPath("sec", "made");

  for (const Kind& k : kKinds) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(k.kind) + ", " + shape.name);
      std::ofstream(target) << "keep";
      const std::string lock = lockPath(k.kind);
      std::filesystem::remove(lock);
      ASSERT_EQ(shape.make(lock, target), 0);

      testing::internal::CaptureStderr();
      EXPECT_EQ(k.create(), ERROR_ACCESS_DENIED);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_NE(log.find(lock), std::string::npos) << log;
      EXPECT_EQ(std::filesystem::file_size(sectionFile), 4096u);
      EXPECT_EQ(bytes[0], 'x');
      EXPECT_EQ(bytes[4095], 'x');
      std::ifstream kept(target);
      std::string content;
      kept >> content;
      EXPECT_EQ(content, "keep");
      EXPECT_FALSE(exists(target + ".none"));

      std::filesystem::remove(lock);
      EXPECT_EQ(k.create(), ERROR_SUCCESS);  // a fresh lock file
    }
  }
  UnmapViewOfFile(bytes);
}

}  // namespace
