/*
 * Tests the file helpers against real files in a folder made for each test. The fixture's small
 * functions take paths relative to that folder, while the helpers under test get full paths. Most
 * tests run a table of cases in order over the same folder, so a case can depend on what earlier
 * ones left there.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scoped_env.h"
#include "test_env.h"
#include "winsys/clock.h"
#include "wox/exception.h"
#include "wox/fileutil.h"

namespace {

class FileUtil : public ::testing::Test {
protected:
  const std::string dir = testenv::testDirectory() + "/files";

  // mkdir fails on an existing folder, so a test never starts with leftovers of another.
  void SetUp() override { ASSERT_EQ(mkdir(dir.c_str(), 0700), 0); }

  void write(const std::string& relative, const std::string& contents) {
    std::ofstream(dir + "/" + relative, std::ios::binary) << contents;
  }
  // Makes one level only, so parents must be made first.
  void folder(const std::string& relative) { ASSERT_EQ(mkdir((dir + "/" + relative).c_str(), 0700), 0); }
  // The target is stored as given, so pass a full path to point at something in the test folder.
  void link(const std::string& target, const std::string& relative) {
    ASSERT_EQ(symlink(target.c_str(), (dir + "/" + relative).c_str()), 0);
  }
  std::string read(const std::string& relative) {
    std::ifstream file(dir + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string path(const std::string& relative) const { return dir + "/" + relative; }
};

TEST_F(FileUtil, ExistenceSizeAndReading) {
  write("five.txt", "12345");
  write("binary.dat", std::string("a\0b\xff", 4));
  folder("sub");
  // A pattern exists if at least one entry matches it, but it is not a directory and has no size.
  // Folders and missing files also give -1.
  struct Case {
    std::string path;
    bool directory;
    bool exists;
    int size;
  };
  const Case cases[] = {
      {path("five.txt"), false, true, 5},   {path("binary.dat"), false, true, 4},
      {path("sub"), true, true, -1},        {path("missing"), false, false, -1},
      {path("*.txt"), false, true, -1},     {path("?ive.*"), false, true, -1},
      {path("*.none"), false, false, -1},   {path("sub/*"), false, true, -1},  // "." matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(wox::isDirectory(c.path), c.directory);
    EXPECT_EQ(wox::fileExists(c.path), c.exists);
    EXPECT_EQ(wox::getFileSize(c.path), c.size);
  }
  // Old contents show that readFile replaces the vector instead of appending to it.
  std::vector<char> contents{'o', 'l', 'd'};
  wox::readFile(contents, path("binary.dat"));
  EXPECT_EQ(std::string(contents.begin(), contents.end()), std::string("a\0b\xff", 4));
  // A folder is reported with the same message as a missing file.
  for (const std::string& bad : {path("missing"), path("sub")}) {
    try {
      wox::readFile(contents, bad);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << bad;
    } catch (const wox::FatalException& e) {
      EXPECT_EQ(e.message(), "File not found: " + bad);
    }
  }
}

TEST_F(FileUtil, CopyFileKeepsWhatMayNotBeOverwritten) {
  folder("folder");
  struct Case {
    const char* existing;
    const char* target;
    bool targetExists;
    bool overwrite;
    bool copied;
  };
  // The name "none" is used twice as a target, and both copies must fail for their source alone:
  // one is missing, the other is a folder.
  const Case cases[] = {
      {"source", "fresh", false, false, true}, {"source", "kept", true, false, false},
      {"source", "replaced", true, true, true}, {"missing", "none", false, true, false},
      {"folder", "none", false, true, false},   {"source", "folder", false, true, false},
      {"source", "source", false, true, false},  // onto itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + " -> " + c.target);
    // Written anew for each case, so no case sees what an earlier copy did to it.
    write("source", "new contents");
    if (c.targetExists) write(c.target, "old");
    EXPECT_EQ(wox::copyFile(path(c.existing), path(c.target), c.overwrite), c.copied);
    if (c.copied) {
      EXPECT_EQ(read(c.target), "new contents");
    } else if (c.targetExists) {
      EXPECT_EQ(read(c.target), "old");
    }
  }
  // The last case copies the file onto itself, and no later write hides the outcome, so a
  // truncated source would show here. Keep that case last.
  EXPECT_EQ(read("source"), "new contents");
}

TEST_F(FileUtil, CopyFileToDirectoryMakesTheFolder) {
  write("picture.jpg", "jpeg");
  EXPECT_TRUE(wox::copyFileToDirectory(path("picture.jpg"), path("a/b"), false));
  EXPECT_EQ(read("a/b/picture.jpg"), "jpeg");
  write("picture.jpg", "newer");
  // Without overwrite the second copy is refused and the first contents stay.
  EXPECT_FALSE(wox::copyFileToDirectory(path("picture.jpg"), path("a/b"), false));
  EXPECT_EQ(read("a/b/picture.jpg"), "jpeg");
  EXPECT_TRUE(wox::copyFileToDirectory(path("picture.jpg"), path("a/b"), true));
  EXPECT_EQ(read("a/b/picture.jpg"), "newer");
  EXPECT_FALSE(wox::copyFileToDirectory(path("missing.jpg"), path("c"), true));
  // The source is checked before the target folder is made, so a failed copy leaves no empty
  // folder behind.
  EXPECT_FALSE(wox::isDirectory(path("c")));
  // A folder as the source is refused; "a" was made by the first copy.
  EXPECT_FALSE(wox::copyFileToDirectory(path("a"), path("c"), true));
  // A name of 4100 characters is longer than Linux allows, so the folder cannot be made.
  EXPECT_FALSE(wox::copyFileToDirectory(path("picture.jpg"), path(std::string(4100, 'x')), true));
}

TEST_F(FileUtil, MakeDirectories) {
  write("file", "x");
  struct Case {
    std::string path;
    bool made;
  };
  // The path must be absolute and name at least one level, so "/" alone fails although it exists.
  // Doubled and trailing slashes are skipped: "n1/n2//n3/" makes three levels.
  const Case cases[] = {
      {"", false},
      {"relative/x", false},
      {"/", false},
      {"//", false},
      {path("n1/n2//n3/"), true},
      {path("file/below"), false},  // a level that is a file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wox::makeDirectories(c.path), c.made) << c.path;
    if (c.made) {
      EXPECT_TRUE(wox::isDirectory(c.path));
    }
  }
  // The refused relative path must not have left a folder in the working directory.
  EXPECT_FALSE(wox::isDirectory("relative"));
}

TEST_F(FileUtil, MakeDirectoriesOnExistingLevelsCreatesNothing) {
  folder("x");
  folder("x/y");
  // Listings from before and after are compared, so a stray folder at any level would show.
  std::vector<std::string> before;
  wox::listDirectoriesRecursive(dir, true, before);
  EXPECT_TRUE(wox::makeDirectories(path("x/y")));
  EXPECT_TRUE(wox::makeDirectories("/proc/self"));  // existing levels where nothing may be made
  std::vector<std::string> after;
  wox::listDirectoriesRecursive(dir, true, after);
  EXPECT_EQ(after, before);
}

TEST_F(FileUtil, DeleteTreeRemovesLinksButNotWhatTheyPointTo) {
  folder("keep");
  write("keep/precious", "x");
  folder("tree");
  folder("tree/sub");
  write("tree/sub/file", "y");
  // Deleting must remove the link itself; following it would empty "keep", which the check on
  // "precious" would reveal.
  link(path("keep"), "tree/sub/link");
  wox::deleteTree(path("tree"));
  EXPECT_FALSE(wox::fileExists(path("tree")));
  EXPECT_EQ(read("keep/precious"), "x");
  // A missing path and an empty one are accepted without an exception.
  wox::deleteTree(path("missing"));
  wox::deleteTree("");
}

TEST_F(FileUtil, Listings) {
  write("a.txt", "");
  write("b.txt", "");
  write("c.dat", "");
  folder("sub");
  write("sub/d.txt", "");
  folder("sub/deeper");
  write("sub/deeper/e.txt", "");
  folder("dir.txt");  // a folder matching the pattern
  folder("v1.2");
  folder(".hidden");
  link(dir, "sub/loop");  // a cycle

  // The list starts with an entry to show that listFiles appends. It takes the extension without a
  // dot, gives bare names, and includes the folder "dir.txt".
  std::vector<std::string> names{"kept"};
  wox::listFiles(dir + "/", "txt", names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "a.txt", "b.txt", "dir.txt"}));

  std::vector<std::string> flat;
  // The recursive version takes a pattern, gives full paths and leaves out folders, even matching
  // ones.
  wox::listFilesRecursive(dir, "*.txt", false, flat);
  EXPECT_EQ(flat, (std::vector<std::string>{path("a.txt"), path("b.txt")}));
  std::vector<std::string> deep;
  wox::listFilesRecursive(dir + "/", "*.txt", true, deep);
  // The link "sub/loop" leads back to the top and is not entered; otherwise a.txt would appear
  // again below it.
  EXPECT_EQ(deep, (std::vector<std::string>{path("a.txt"), path("b.txt"), path("sub/d.txt"),
                                            path("sub/deeper/e.txt")}));

  std::vector<std::string> folders;
  wox::listDirectories(dir + "/", folders);
  // Names are cut at the dot: "dir.txt" becomes "dir" and "v1.2" becomes "v1", while ".hidden"
  // does not appear.
  EXPECT_EQ(folders, (std::vector<std::string>{"dir", "sub", "v1"}));

  std::vector<std::string> paths;
  wox::listDirectoriesRecursive(path("sub"), false, paths);
  // The link is listed as a folder but not entered, which ends the cycle.
  EXPECT_EQ(paths, (std::vector<std::string>{path("sub/deeper"), path("sub/loop")}));
  paths.clear();
  wox::listDirectoriesRecursive(dir, true, paths);
  // Full names are kept here, including ".hidden", and each folder comes before those inside it.
  EXPECT_EQ(paths, (std::vector<std::string>{path(".hidden"), path("dir.txt"), path("sub"), path("sub/deeper"),
                                             path("sub/loop"), path("v1.2")}));
}

TEST_F(FileUtil, OutsideThePersonalFolder) {
  const testenv::ScopedEnv documents("XDG_DOCUMENTS_DIR", "/home/someone/Docs");
  struct Case {
    const char* path;
    bool outside;
  };
  // The folder's path counts wherever it occurs in the text, not only at the start. An empty path
  // is not outside.
  const Case cases[] = {{"", false},
                        {"/home/someone/Docs", false},
                        {"/home/someone/Docs/letters/a.txt", false},
                        {"/mnt/home/someone/Docs/x", false},  // contains it
                        {"/home/someone/Music/a.mp3", true},
                        {"relative.txt", true}};
  for (const Case& c : cases) EXPECT_EQ(wox::isOutsidePersonalFolder(c.path), c.outside) << c.path;
}

TEST_F(FileUtil, UniqueTempFileNames) {
  winsys::ManualClock clock;  // 1000 ms = 0x3e8
  winsys::ScopedClock useClock(clock);
  const testenv::ScopedEnv tmpdir("TMPDIR", dir);
  const std::string folder = dir;
  // The name is the prefix, the clock's milliseconds in hex and the extension. The file is not
  // created, so the next call gives the same name again.
  EXPECT_EQ(wox::makeUniqueTempFileName("pre", "txt", &folder), dir + "/pre3e8.txt");
  // A null folder means the temporary one, set through TMPDIR above, and a dot already in the
  // extension is not doubled.
  EXPECT_EQ(wox::makeUniqueTempFileName("pre", ".txt", nullptr), dir + "/pre3e8.txt");
  write("pre3e8.txt", "");
  write("pre3e9.txt", "");
  // 3e8 and 3e9 are taken, so the number counts up to 3ea although the clock stands still.
  EXPECT_EQ(wox::makeUniqueTempFileName("pre", "txt", &folder), dir + "/pre3ea.txt") << "a stopped clock";
  const std::string slashed = dir + "/";
  clock.advance(0xabc0);
  // 0x3e8 + 0xabc0 = 0xafa8, and the folder's trailing slash is not doubled.
  EXPECT_EQ(wox::makeUniqueTempFileName("", "log", &slashed), dir + "/afa8.log");
  // An empty extension is not allowed and throws.
  EXPECT_THROW(wox::makeUniqueTempFileName("pre", "", &folder), std::out_of_range);
}

}  // namespace
