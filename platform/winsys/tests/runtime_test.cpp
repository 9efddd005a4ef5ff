/*
 * Checks which folders are accepted for runtime objects and how an object's name becomes a file
 * name there. The fixture makes a private folder and points ZAMO_RUNTIME_DIR at it; its tests then
 * spoil the mode, the owner or the path. checkPrivateDirectory returns the reason as text, and
 * runtimeDirectory turns the same reason into an exception. The last test leaves the environment
 * alone and only compares paths.
 */
#include "winsys/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "scoped_env.h"
#include "test_env.h"
#include "winsys/errors.h"
#include "winsys/section.h"
#include "winsys/sync.h"

namespace {

// Points the runtime folder somewhere else for one test.
class MovedRuntimeFolder : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0); }

  std::string folder_ = testenv::testDirectory() + "/other-run";
  // Has to stay below folder_: members are initialised in order of declaration, and this one reads
  // it.
  testenv::ScopedEnv runtime_{"ZAMO_RUNTIME_DIR", folder_};
};

TEST_F(MovedRuntimeFolder, FoldersOpenToOthersAreRefused) {
  struct Case {
    mode_t mode;
    const char* reason;  // empty: accepted
  } cases[] = {
      {0700, ""},
      {0750, "is open to other users (mode 0750, expected 0700)"},
      {0705, "is open to other users (mode 0705, expected 0700)"},
      {0777, "is open to other users (mode 0777, expected 0700)"},
      {01733, "is open to other users (mode 1733, expected 0700)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // chmod is not filtered by the umask as mkdir is, so the folder gets exactly the mode of the
    // case.
    ASSERT_EQ(chmod(folder_.c_str(), c.mode), 0);
    const std::string reason = winsys::checkPrivateDirectory(folder_);
    EXPECT_EQ(reason, *c.reason ? folder_ + " " + c.reason : "");
    if (*c.reason) {
      try {
        winsys::runtimeDirectory();
        ADD_FAILURE() << "accepted";
      } catch (const winsys::RuntimeDirError& error) {
        EXPECT_EQ(std::string(error.what()), "refusing the runtime folder: " + reason);
      }
      // Objects are refused too, with access denied (the reason goes to standard error).
      EXPECT_FALSE(CreateMutexA(nullptr, FALSE, "m"));
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
      EXPECT_FALSE(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "s"));
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    } else {
      EXPECT_EQ(winsys::runtimeDirectory(), folder_);
    }
  }
}

TEST_F(MovedRuntimeFolder, FolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
  // The mode stays 0700, so the owner is the only ground for refusal.
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(winsys::checkPrivateDirectory(folder_),
            folder_ + " belongs to user 65534, not to user " + std::to_string(getuid()));
  EXPECT_THROW(winsys::runtimeDirectory(), winsys::RuntimeDirError);
}

TEST_F(MovedRuntimeFolder, LinksAndFilesAreNoFolders) {
  const std::string link = folder_ + "/link";
  // The target is a folder that would be accepted, so the refusal is due to the link itself.
  ASSERT_EQ(symlink(folder_.c_str(), link.c_str()), 0);
  EXPECT_EQ(winsys::checkPrivateDirectory(link), link + " is not a directory");
  runtime_.set(link.c_str());
  EXPECT_THROW(winsys::runtimeDirectory(), winsys::RuntimeDirError);
}

// One Global or Local prefix is dropped, so both spellings share a file; a second prefix is part
// of the name, and its backslash becomes %5C. Slashes and a leading dot are escaped too, so no
// name can leave the folder or make a hidden file.
TEST(RuntimeObjectPath, OneFilePerNameWithinTheFolder) {
  const std::string folder = winsys::runtimeDirectory() + "/";
  struct Case {
    const char* kind;
    const char* name;
    const char* file;
  } cases[] = {
      {"sec", "ZAMODATA", "sec.ZAMODATA"},
      {"mtx", "Global\\PluginMemo", "mtx.PluginMemo"},
      {"mtx", "Local\\PluginMemo", "mtx.PluginMemo"},
      {"mtx", "Global\\__X Open Check__", "mtx.__X%20Open%20Check__"},
      {"sec", "a/../b", "sec.a%2F..%2Fb"},
      {"sec", ".hidden", "sec.%2Ehidden"},
      {"sec", "Global\\Global\\x", "sec.Global%5Cx"},
  };
  for (const Case& c : cases) EXPECT_EQ(winsys::runtimeObjectPath(c.kind, c.name), folder + c.file) << c.name;
}

}  // namespace
