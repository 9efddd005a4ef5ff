// Readers of the user's files open regular files only, and never block on anything else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "hostile_paths.h"
#include "test_env.h"
#include "winsys/regular_file.h"
#include "winsys/unique_fd.h"

namespace {

using winsys::FileKind;
using winsys::ReadResult;

// Each path is first classified by fileKind and then read by readRegularFile with a limit of 99,
// so both must judge it alike. Links count as what they point to: one to a plain file is Regular,
// one to a device is Other, one to nothing is Missing.
TEST(RegularFile, OnlyRegularFilesAreReadAndNothingBlocks) {
  std::string dir = testenv::testDirectory() + "/regular-XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  std::ofstream(dir + "/plain") << "settings";
  // At 100 bytes this is one more than the limit of 99 passed below, so it is regular and still
  // TooLarge.
  std::ofstream(dir + "/large") << std::string(100, 'x');
  ASSERT_EQ(0, symlink((dir + "/plain").c_str(), (dir + "/link-to-plain").c_str()));
  ASSERT_EQ(0, symlink("/dev/zero", (dir + "/link-to-device").c_str()));
  ASSERT_EQ(0, symlink((dir + "/none").c_str(), (dir + "/dangling").c_str()));
  ASSERT_EQ(0, mkdir((dir + "/folder").c_str(), 0700));
  // A blocking open of a fifo for reading waits for a writer, so a reader that opened first and
  // checked the kind later could hang here.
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
    // With an earlier value in place, a failed read that leaves out untouched is caught by the
    // content check.
    std::string out = "old";
    EXPECT_EQ(winsys::readRegularFile(path, 99, out), c.read);
    EXPECT_EQ(out, c.content);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  // Refused has to mean never opened; the time limit alone would not show an open that returned at
  // once.
  EXPECT_FALSE(fifo.takeOpened());
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts both times an hour back, so that the clean-up no longer takes the file for one just made.
// AT_SYMLINK_NOFOLLOW ages a link itself and leaves its target alone.
void makeOld(const std::string& path) {
  const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A writer killed midway leaves its temporary file; the next write of the same file removes it, and
// nothing that a living writer holds, nothing only just made and nothing of another name.
TEST(ReplaceRegularFile, RemovesTheTemporaryFilesOfKilledWritersOnly) {
  std::string dir = testenv::testDirectory() + "/replace-XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string path = dir + "/slotdigits.xml";
  const std::string outside = dir + "/outside";
  std::ofstream(path) << "old";
  std::ofstream(outside) << "keep";
  makeOld(outside);

  // A name qualifies when the full file name is followed by a dot and six letters or digits:
  // aB3dE9 fits, while bak has three, abcdefg has seven and abc-ef has a dash. Entries that fit
  // and still stay are spared for their lock, age or type.
  struct Entry {
    const char* name;
    bool removed;
    enum { Plain, Fresh, Held, Link, Folder } shape;
  } entries[] = {
      {"slotdigits.xml.aB3dE9", true, Entry::Plain},    // a killed writer's
      {"slotdigits.xml.Zz0000", true, Entry::Plain},
      {"slotdigits.xml.held01", false, Entry::Held},    // a living writer's
      {"slotdigits.xml.fresh1", false, Entry::Fresh},   // its writer may not hold it yet
      {"slotdigits.xml.linkd1", false, Entry::Link},    // not a file of ours
      {"slotdigits.xml.fold01", false, Entry::Folder},
      {"slotdigits.xml.bak", false, Entry::Plain},      // other names
      {"slotdigits.xml.abcdefg", false, Entry::Plain},
      {"slotdigits.xml.abc-ef", false, Entry::Plain},
      {"other.xml.abcdef", false, Entry::Plain},
  };
  // Declared outside the loop because closing the descriptor drops the lock, which has to last
  // through the first replace.
  winsys::UniqueFd living;
  for (const Entry& e : entries) {
    const std::string entry = dir + "/" + e.name;
    if (e.shape == Entry::Link) {
      ASSERT_EQ(symlink(outside.c_str(), entry.c_str()), 0);
    } else if (e.shape == Entry::Folder) {
      ASSERT_EQ(mkdir(entry.c_str(), 0700), 0);
    } else {
      std::ofstream(entry) << "<xml>";
    }
    // Ageing comes after the content is written, since writing sets the modification time to now.
    if (e.shape != Entry::Fresh) makeOld(entry);
    if (e.shape == Entry::Held) {
      living.reset(::open(entry.c_str(), O_RDONLY | O_CLOEXEC));
      // flock belongs to the open file description, so this lock conflicts with another open of
      // the file even within the same process.
      ASSERT_EQ(flock(living.get(), LOCK_EX), 0);
    }
  }

  ASSERT_TRUE(winsys::replaceRegularFile(path, "new"));
  EXPECT_EQ(contentOf(path), "new");
  for (const Entry& e : entries) {
    struct stat st {};
    EXPECT_EQ(lstat((dir + "/" + e.name).c_str(), &st) != 0, e.removed) << e.name;
  }
  EXPECT_EQ(contentOf(outside), "keep");

  // Once its writer has gone, the held one goes with the next write.
  living.reset();
  ASSERT_TRUE(winsys::replaceRegularFile(path, "newer"));
  struct stat st {};
  EXPECT_NE(lstat((dir + "/slotdigits.xml.held01").c_str(), &st), 0);
}

TEST(ReplaceRegularFile, WritesThroughALinkAndKeepsTheOldFileWhenItCannotWrite) {
  std::string dir = testenv::testDirectory() + "/replace-XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string real = dir + "/real.xml";
  const std::string link = dir + "/link.xml";
  std::ofstream(real) << "old";
  // A mode unlike the 0600 usual for temporary files lets the check below show that the
  // replacement takes over the old file's mode.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(winsys::replaceRegularFile(link, "new"));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(contentOf(real), "new");
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_FALSE(winsys::replaceRegularFile(dir + "/none/real.xml", "new"));
  // A folder that takes no new files: the old file stays as it was, and nothing is left beside it.
  ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
  const bool replaced = winsys::replaceRegularFile(real, "newest");
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  // Root can create files in a folder despite its mode bits, so failure is expected of other users
  // only.
  if (geteuid() != 0) {
    EXPECT_FALSE(replaced);
    EXPECT_EQ(contentOf(real), "new");
  }
}

}  // namespace
