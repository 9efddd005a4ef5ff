/*
 * Tests a folder object that creates a named folder below the temporary directory and, if asked,
 * deletes it again when it is destroyed or reused. The fixture redirects TMPDIR to a scratch
 * folder inside the test's directory, so creation and deletion stay within the test's own files.
 * Refused names and folders that cannot be made both have to end in the same exception.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "located.h"
#include "scoped_env.h"
#include "test_env.h"
#include "wox/exception.h"
#include "wox/fileutil.h"
#include "wox/tempdirectory.h"

namespace {

class TempDirectoryTest : public ::testing::Test {
protected:
  const std::string tmp = testenv::testDirectory() + "/scratch";
  // Must be declared after tmp, since members are initialised in declaration order and this one
  // reads it. The folder itself is made later, in SetUp.
  testenv::ScopedEnv tmpdir{"TMPDIR", tmp};

  void SetUp() override { ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0); }
};

TEST_F(TempDirectoryTest, MakesAFreshFolderAndRemovesItWhenAsked) {
  ASSERT_TRUE(wox::makeDirectories(tmp + "/job/old"));
  std::ofstream(tmp + "/job/old/file") << "left over";
  {
    wox::TempDirectory directory("job", true);
    EXPECT_EQ(directory.path(), tmp + "/job");
    EXPECT_TRUE(wox::isDirectory(tmp + "/job"));
    EXPECT_FALSE(wox::fileExists(tmp + "/job/old")) << "a folder left from before is emptied";
    std::ofstream(tmp + "/job/new") << "x";
  }
  EXPECT_FALSE(wox::fileExists(tmp + "/job"));
  {
    wox::TempDirectory directory("keep/nested", false);
    EXPECT_EQ(directory.path(), tmp + "/keep/nested");
  }
  EXPECT_TRUE(wox::isDirectory(tmp + "/keep/nested"));
}

TEST_F(TempDirectoryTest, CreateAgainReplacesTheFolderItHeld) {
  wox::TempDirectory directory("first", true);
  EXPECT_TRUE(directory.create("second", false));
  // The delete flag belongs to each folder, not to the object: "first" was created with true and
  // goes away, "second" with false and stays.
  EXPECT_FALSE(wox::fileExists(tmp + "/first"));
  EXPECT_TRUE(directory.create("third", true));
  EXPECT_TRUE(wox::isDirectory(tmp + "/second")) << "it was not to be deleted";
  EXPECT_EQ(directory.path(), tmp + "/third");
}

TEST_F(TempDirectoryTest, NamesThatReachOutsideAreRefused) {
  ASSERT_TRUE(wox::makeDirectories(testenv::testDirectory() + "/precious"));
  // "a/../../precious" starts inside the scratch folder but resolves to precious beside it. An
  // empty name or "." would mean the scratch folder itself, which is why both folders are checked
  // for survival at the end.
  const char* names[] = {"", ".", "..", "../precious", "a/../../precious", "/abs", "a//b", "a/"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    try {
      wox::TempDirectory directory(name, true);
      ADD_FAILURE() << "accepted";
    } catch (const wox::FatalException& e) {
      EXPECT_EQ(woxtest::textAfterLocation(e.message(), "tempdirectory.cpp"), "Could not make directory.");
    }
  }
  EXPECT_TRUE(wox::isDirectory(testenv::testDirectory() + "/precious"));
  EXPECT_TRUE(wox::isDirectory(tmp));
}

TEST_F(TempDirectoryTest, FolderThatCannotBeMadeThrows) {
  std::ofstream(tmp + "/plainfile") << "x";
  // With a regular file as the temporary directory, no folder can be created below it.
  tmpdir.set((tmp + "/plainfile").c_str());
  try {
    wox::TempDirectory directory("job", true);
    ADD_FAILURE() << "made";
  } catch (const wox::FatalException& e) {
    EXPECT_EQ(woxtest::textAfterLocation(e.message(), "tempdirectory.cpp"), "Could not make directory.");
  }
}

}  // namespace
