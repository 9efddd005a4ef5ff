/*
 * Checks the path helpers, mostly through tables of input and expected output. Results that depend
 * on where the program lies are compared with the link /proc/self/exe, read here without the
 * library under test. Output strings often start as "old" or keep an earlier result, so that a
 * helper which leaves an output untouched is noticed.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "wox/exception.h"
#include "wox/pathutil.h"

namespace {

// readlink writes no terminator, so the string is built from the returned length. A failure
// returns -1 and gives an empty path.
std::string programPath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The folder comes without a trailing slash, as the expected values below need it.
std::string programFolder() {
  const std::string path = programPath();
  return path.substr(0, path.rfind('/'));
}

// Results are byte positions, not character counts, and -1 means not found. In "é/ü/" each letter
// takes two bytes, which puts the slashes at 2 and 5.
TEST(PathUtil, FindCharWalksWholeCharacters) {
  struct Case {
    std::string text;
    char c;
    int first;
    int last;
  };
  const Case cases[] = {
      {"a/b/c", '/', 1, 3},
      {"abc", '/', -1, -1},
      {"", 'x', -1, -1},
      {"\xC3\xA9/\xC3\xBC/", '/', 2, 5},       // é/ü/
      {"\xC3\xA9", '\xC3', -1, -1},            // a lead byte inside a character is no match
      {"\xC3x\xC3", '\xC3', 0, 2},             // lead bytes without their continuation stand alone
      {std::string("a\0/b", 4), '/', -1, -1},  // the search ends at the first NUL
      {"abc", '\0', 3, 3},                     // the terminator itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wox::findChar(c.text, c.c), c.first);
    EXPECT_EQ(wox::findLastChar(c.text, c.c), c.last);
  }
}

TEST(PathUtil, FileTitleAndSplitPath) {
  struct Case {
    const char* path;
    const char* title;
    const char* directory;
    const char* file;
  };
  // The title ends before the last dot of the file name, so ".bashrc" has an empty one, and the
  // dot in "a.b/c" counts for nothing because it belongs to the folder. Literals are split after
  // \x9F because the following e is a hex digit and would become part of the escape.
  const Case cases[] = {
      {"dir/name.tar.gz", "name.tar", "dir/", "name.tar.gz"},
      {"name", "name", "", "name"},
      {"/a/b/", "", "/a/b/", ""},
      {"dir/.bashrc", "", "dir/", ".bashrc"},
      {"a.b/c", "c", "a.b/", "c"},
      {"/gr\xC3\xBC\xC3\x9F" "e/stra\xC3\x9F" "e.txt", "stra\xC3\x9F" "e", "/gr\xC3\xBC\xC3\x9F" "e/",
       "stra\xC3\x9F" "e.txt"},
      {"a\\b.txt", "a\\b", "", "a\\b.txt"},  // a backslash is part of a Linux file name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(wox::getFileTitle(c.path), c.title);
    std::string directory = "old", file = "old";
    wox::splitPath(c.path, &directory, &file);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(file, c.file);
    // Both outputs are optional; null must be accepted.
    wox::splitPath(c.path, nullptr, nullptr);
  }
}

TEST(PathUtil, ModulePaths) {
  EXPECT_EQ(wox::getModuleDirectory(), programFolder());
  std::string path;
  // A null module stands for the program itself, and 0 is success.
  EXPECT_EQ(wox::getModuleFileName(nullptr, path), 0u);
  EXPECT_EQ(path, programPath());
  std::string directory, name;
  EXPECT_EQ(wox::splitModulePath(&directory, &name), 0);
  EXPECT_EQ(directory, programFolder());
  // Ties the test to the file name of the built program: renaming the binary breaks it.
  EXPECT_EQ(name, "wox_tests");
  // A heap address lies in no loaded module. The path still holds the program's from the call
  // above, so the empty result shows that failure clears it.
  auto onHeap = std::make_unique<int>(0);
  EXPECT_EQ(wox::getModuleFileName(winsys::moduleOf(onHeap.get()), path), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(path, "");
}

// Relative paths hang on the program's folder, not the working directory, and an empty one gives
// that folder without a trailing slash.
TEST(PathUtil, ResolvePathAgainstTheProgramFolder) {
  const std::string folder = programFolder();
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"/abs/file.txt", "/abs/file.txt"},
      {"/", "/"},
      {"", folder},
      {"data/file.txt", folder + "/data/file.txt"},
      {"c:stuff", folder + "/c:stuff"},  // no drives here: a colon is part of a name
  };
  for (const Case& c : cases) EXPECT_EQ(wox::resolvePath(c.path), c.expected) << c.path;
}

// Each piece closed by ';' becomes a "*.ext" pattern. The joined list appears twice, as label and
// as pattern, with '|' between and "||" at the end, which is why no extensions leave "|||".
TEST(PathUtil, FileFilterFromExtensions) {
  struct Case {
    const char* extensions;
    const char* filter;
  };
  const Case cases[] = {
      {".mpg;.mpeg;", "*.mpg;*.mpeg|*.mpg;*.mpeg||"},
      {".a;.b;.c", "*.a;*.b|*.a;*.b||"},  // after the last ';': ignored
      {".;mpg;;.wmv;", "*.wmv|*.wmv||"},  // a lone dot, no dot, nothing: skipped
      {"", "|||"},
  };
  for (const Case& c : cases) EXPECT_EQ(wox::makeFileFilter(c.extensions), c.filter) << c.extensions;
}

// Unlike splitPath, the directory loses its closing slash unless it is the root. Without a slash,
// or for "/" alone, the result is -1 and both outputs are emptied; "a/" succeeds with an empty
// name.
TEST(PathUtil, SplitDirectoryAndParts) {
  struct Case {
    const char* path;
    int result;
    const char* directory;
    const char* name;
  };
  const Case cases[] = {
      {"/a/b", 0, "/a", "b"},  {"/a", 0, "/", "a"},    {"/", -1, "", ""},
      {"name", -1, "", ""},    {"a/", 0, "a", ""},     {"a/b/c.txt", 0, "a/b", "c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string directory = "old", name = "old";
    EXPECT_EQ(wox::splitDirectory(c.path, &directory, &name), c.result);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(name, c.name);
  }
  std::string directory, name, base, extension;
  EXPECT_EQ(wox::splitPathParts("/x/archive.tar.gz", &directory, &name, &base, &extension), 0);
  EXPECT_EQ(directory, "/x");
  EXPECT_EQ(name, "archive.tar.gz");
  EXPECT_EQ(base, "archive.tar");
  EXPECT_EQ(extension, "gz");
  // Null outputs are skipped. The extension still holds "gz" here, so the check below shows that a
  // name without a dot resets it.
  EXPECT_EQ(wox::splitPathParts("/x/README", nullptr, nullptr, &base, &extension), 0);
  EXPECT_EQ(base, "README");
  EXPECT_EQ(extension, "");
}

TEST(PathUtil, JoinPath) {
  std::string out;
  EXPECT_STREQ(wox::joinPath(out, "a", "b", "c", nullptr), "a/b/c");
  // Exactly one slash joins two pieces, even when both bring their own.
  EXPECT_STREQ(wox::joinPath(out, "a/", "/b", nullptr), "a/b");
  // The first null ends the list, so later pieces are not used.
  EXPECT_STREQ(wox::joinPath(out, "a", nullptr, "ignored"), "a");
  EXPECT_STREQ(wox::joinPath(out, "", "x"), "/x");
  EXPECT_STREQ(wox::joinPath(out, "/root"), "/root");
  // Compares addresses, not text: the returned pointer is the buffer of out and becomes stale once
  // out changes.
  EXPECT_EQ(wox::joinPath(out, "p", "q"), out.c_str());
}

}  // namespace
