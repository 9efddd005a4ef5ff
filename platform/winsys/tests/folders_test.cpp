/*
 * Checks how folder lookups turn environment variables into paths, through
 * winsys::specialFolderPath and through the SHGetFolderPathA, SHGetSpecialFolderPathA and
 * GetTempPathA calls. The fixture points HOME below the test directory and clears the variables
 * concerned, so a test starts from the fallbacks and sets just what it needs. Answers must not be
 * cached: the tests change a variable or the user-dirs.dirs file between two calls and expect the
 * second call to follow.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "scoped_env.h"
#include "test_env.h"
#include "winsys/errors.h"
#include "winsys/folders.h"

namespace {

// The cases vary the environment freely: the fixture puts it back.
class Folders : public ::testing::Test {
protected:
  testenv::ScopedEnvironment environment;
  std::string dir = testenv::testDirectory();

  void SetUp() override {
    // This folder is not made here, so a test can tell whether a lookup created it.
    setenv("HOME", (dir + "/home").c_str(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR", "TMPDIR"})
      unsetenv(variable);
  }
  static bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

TEST_F(Folders, EachFolderFollowsItsVariableOrFallsBackBelowHome) {
  const std::string home = dir + "/home";
  struct Case {
    int folder;
    const char* variable;  // null: none set
    const char* value;
    std::string expected;
  };
  // An absolute value wins and loses its trailing slash ("/cfg/" gives "/cfg"), while a relative
  // one counts as unset. In a list the first absolute entry is taken: "rel:/usr/share:/opt/share"
  // gives "/usr/share".
  const Case cases[] = {
      {CSIDL_APPDATA, nullptr, nullptr, home + "/.config"},
      {CSIDL_APPDATA, "XDG_CONFIG_HOME", "/cfg/", "/cfg"},
      {CSIDL_APPDATA, "XDG_CONFIG_HOME", "relative", home + "/.config"},
      {CSIDL_LOCAL_APPDATA, nullptr, nullptr, home + "/.local/share"},
      {CSIDL_LOCAL_APPDATA, "XDG_DATA_HOME", "/data", "/data"},
      {CSIDL_PERSONAL, nullptr, nullptr, home + "/Documents"},
      {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "/docs", "/docs"},
      {CSIDL_COMMON_APPDATA, nullptr, nullptr, "/usr/local/share"},
      {CSIDL_COMMON_APPDATA, "XDG_DATA_DIRS", "rel:/usr/share:/opt/share", "/usr/share"},
      {CSIDL_COMMON_APPDATA, "XDG_DATA_DIRS", "", "/usr/local/share"},
  };
  for (const Case& c : cases) {
    // The null check matters because a std::string cannot be built from a null pointer.
    SCOPED_TRACE(std::to_string(c.folder) + " " + (c.value ? c.value : "-"));
    if (c.variable) setenv(c.variable, c.value, 1);
    EXPECT_EQ(winsys::specialFolderPath(c.folder, false), c.expected);
    char path[260];
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.folder, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), c.expected);
    // Cleared again so that a later case without a variable sees the fallback.
    if (c.variable) unsetenv(c.variable);
  }
  EXPECT_FALSE(isDirectory(home)) << "asking must not create";
}

TEST_F(Folders, DocumentsFolderFromTheUserDirsFile) {
  const std::string config = dir + "/cfg";
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::ofstream(config + "/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                            << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
  EXPECT_EQ(winsys::specialFolderPath(CSIDL_PERSONAL, false), dir + "/home/Papiere");
  // Opening the stream truncates the file, and the temporary closes at the end of the statement,
  // so the next lookup reads only this line.
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
  EXPECT_EQ(winsys::specialFolderPath(CSIDL_PERSONAL, false), "/srv/docs");
}

TEST_F(Folders, CreateFlagMakesTheFolderWithItsParents) {
  const std::string data = dir + "/a/b/data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  char path[260];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::string(path), data);
  EXPECT_TRUE(isDirectory(data));
  // Folders cannot be made below /proc, not even by root, so the creation must fail.
  setenv("XDG_CONFIG_HOME", "/proc/no-such/cfg", 1);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
}

TEST_F(Folders, UnknownFoldersAndLongPathsFail) {
  char path[260];
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0027, nullptr, 0, path), static_cast<HRESULT>(0x80070057u));  // E_INVALIDARG
  EXPECT_EQ(winsys::specialFolderPath(0x0027, false), "");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The path has 301 characters and cannot fit the 260 of the buffer.
  setenv("XDG_CONFIG_HOME", ("/" + std::string(300, 'x')).c_str(), 1);
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);
}

TEST_F(Folders, TempPathEndsInASlash) {
  struct Case {
    const char* tmpdir;
    std::string expected;
  };
  const Case cases[] = {{nullptr, "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/x/", "/x/"}, {"relative", "/tmp/"}};
  for (const Case& c : cases) {
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1);
    else unsetenv("TMPDIR");
    char buffer[64];
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), c.expected.size());
    EXPECT_EQ(std::string(buffer), c.expected);
    // A buffer of exactly the path's length has no room for the terminator, so the answer is the
    // size needed: for "/tmp/" a size of 5 gives 6, where the call above gave 5.
    EXPECT_EQ(GetTempPathA(static_cast<DWORD>(c.expected.size()), buffer), c.expected.size() + 1);
  }
}

}  // namespace
