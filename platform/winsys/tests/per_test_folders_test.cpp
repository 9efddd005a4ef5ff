// The shared test main: every test of a program run whole starts in a fresh folder, and a test that
// leaves the environment changed fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "per_test_folders.h"
#include "scoped_env.h"
#include "test_env.h"
#include "winsys/runtime.h"

namespace {

std::string& earlierFolder() {
  static std::string folder;
  return folder;
}

// The two run in this order when the program runs whole; alone, the second has nothing to compare.
TEST(PerTestFolders, ATestLeavesFilesInItsFolders) {
  earlierFolder() = testenv::testDirectory();
  std::ofstream(winsys::runtimeDirectory() + "/left-over") << "x";
  std::ofstream(earlierFolder() + "/left-over") << "x";
}

TEST(PerTestFolders, TheNextTestStartsInAFreshFolder) {
  const std::string folder = testenv::testDirectory();
  EXPECT_FALSE(std::filesystem::exists(winsys::runtimeDirectory() + "/left-over"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/left-over"));
  EXPECT_EQ(std::string(std::getenv("TMPDIR")), folder + "/tmp");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/tmp"));
  if (earlierFolder().empty()) return;
  EXPECT_NE(folder, earlierFolder());
  EXPECT_FALSE(std::filesystem::exists(earlierFolder())) << "removed when its test ended";
  EXPECT_EQ(std::string(std::getenv("ZAMO_RUNTIME_DIR")), folder + "/run");
}

// What Qt's named shared memory leaves when its process is killed: a segment nobody has attached and
// the semaphore of its lock, keyed by a file in the test's temporary folder.
TEST(PerTestFolders, SharedMemoryThatKilledProcessesLeftGoesWithTheFolder) {
  const std::string keyFile = testenv::testDirectory() + "/tmp/qipc_sharedmemory_probe";
  std::ofstream(keyFile) << "";
  const key_t key = ftok(keyFile.c_str(), 'Q');
  ASSERT_NE(key, -1);
  ASSERT_NE(shmget(key, 8, 0600 | IPC_CREAT | IPC_EXCL), -1);
  ASSERT_NE(semget(key, 1, 0600 | IPC_CREAT | IPC_EXCL), -1);
  testenv::removeLeftIpcObjects(testenv::testDirectory());
  EXPECT_EQ(shmget(key, 0, 0), -1);
  EXPECT_EQ(semget(key, 0, 0), -1);
}

testenv::PerTestFolders* listener = nullptr;

TEST(PerTestFolders, AVariableLeftChangedFailsTheTestAndIsPutBack) {
  const testenv::ScopedEnvironment environment;  // the listener below moves the test folder
  const std::string root = testenv::testDirectory() + "/inner";
  std::filesystem::create_directory(root);
  testenv::PerTestFolders folders(root);
  listener = &folders;
  EXPECT_NONFATAL_FAILURE(
      {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        listener->OnTestStart(test);
        setenv("ZAMO_LEAK_PROBE", "1", 1);
        listener->OnTestEnd(test);
      },
      "the test left the environment variable ZAMO_LEAK_PROBE set (to \"1\")");
  EXPECT_EQ(std::getenv("ZAMO_LEAK_PROBE"), nullptr);
  listener = nullptr;
}

}  // namespace
