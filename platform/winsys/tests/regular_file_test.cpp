// Readers of the user's files open regular files only, and never block on anything else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "hostile_paths.h"
#include "test_env.h"
#include "winsys/regular_file.h"

namespace {

using winsys::FileKind;
using winsys::ReadResult;

TEST(RegularFile, OnlyRegularFilesAreReadAndNothingBlocks) {
  std::string dir = testenv::testDirectory() + "/regular-XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  std::ofstream(dir + "/plain") << "settings";
  std::ofstream(dir + "/large") << std::string(100, 'x');
  ASSERT_EQ(0, symlink((dir + "/plain").c_str(), (dir + "/link-to-plain").c_str()));
  ASSERT_EQ(0, symlink("/dev/zero", (dir + "/link-to-device").c_str()));
  ASSERT_EQ(0, symlink((dir + "/none").c_str(), (dir + "/dangling").c_str()));
  ASSERT_EQ(0, mkdir((dir + "/folder").c_str(), 0700));
  testenv::WatchedFifo fifo(dir + "/fifo");
  ASSERT_TRUE(fifo.created());

  struct Case {
    const char* name;
    FileKind kind;
    ReadResult read;
    const char* content;
  } cases[] = {
      {"plain", FileKind::Regular, ReadResult::Read, "settings"},
      {"link-to-plain", FileKind::Regular, ReadResult::Read, "settings"},
      {"none", FileKind::Missing, ReadResult::Missing, ""},
      {"dangling", FileKind::Missing, ReadResult::Missing, ""},
      {"plain/below", FileKind::Missing, ReadResult::Missing, ""},
      {"large", FileKind::Regular, ReadResult::TooLarge, ""},
      {"fifo", FileKind::Other, ReadResult::Refused, ""},
      {"folder", FileKind::Other, ReadResult::Refused, ""},
      {"link-to-device", FileKind::Other, ReadResult::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(winsys::fileKind(path), c.kind);
    std::string out = "old";
    EXPECT_EQ(winsys::readRegularFile(path, 99, out), c.read);
    EXPECT_EQ(out, c.content);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  EXPECT_FALSE(fifo.takeOpened());
}

}  // namespace
