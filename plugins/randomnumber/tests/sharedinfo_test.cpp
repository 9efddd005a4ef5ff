// The screen block shared with other full-screen drawing tools.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <QFile>
#include <QSharedMemory>
#include <cstdint>
#include <cstring>

#include "sharedinfo.h"
#include "slottest.h"
#include "velliqor/testkit.h"
#include "scoped_env.h"
#include "test_env.h"

namespace {

// The block as another tool opens it: a QSharedMemory with the same key.
class OtherTool {
public:
  // Attaches only and never creates, so attached() is true only when somebody has already made the
  // block under this key.
  OtherTool() : block_(QString::fromLatin1(CSharedInfo::kBlockName)) { block_.attach(); }
  bool attached() const { return block_.isAttached(); }
  std::int32_t word(int offset) {
    std::int32_t value = 0;
    // The lock is shared by all users of the key, so a word is not read in the middle of a locked
    // write. The block must be attached, as constData() is null otherwise.
    block_.lock();
    std::memcpy(&value, static_cast<const char*>(block_.constData()) + offset, sizeof value);
    block_.unlock();
    return value;
  }
  void setWord(int offset, std::int32_t value) {
    block_.lock();
    std::memcpy(static_cast<char*>(block_.data()) + offset, &value, sizeof value);
    block_.unlock();
  }

private:
  QSharedMemory block_;
};

// A wrong count ends only this helper, not the test that called it.
void expectOneBoxEach(const ModalBoxCatcher& boxes, int count, const QString& text) {
  ASSERT_EQ(boxes.boxes.size(), count);
  for (const ModalBoxCatcher::Box& box : boxes.boxes) {
    EXPECT_EQ(box.title, "error");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_FALSE(box.hasParent);
    EXPECT_TRUE(box.flags & Qt::MSWindowsFixedSizeDialogHint);
  }
}

class SharedInfoTest : public ::testing::Test {
protected:
  CHostTestKit kit;
};

TEST_F(SharedInfoTest, FirstAccessorCreatesAFreeBlockOthersAttachAndShareIt) {
  ModalBoxCatcher boxes;
  CSharedInfo action;
  ASSERT_TRUE(action.isAttached());
  EXPECT_EQ(action.getMovementType(), 0);
  EXPECT_EQ(action.getReservedStart(), 0);

  action.setMovementType(2);
  CSharedInfo window;  // attaches and leaves the words as they are
  EXPECT_EQ(window.getMovementType(), 2);
  window.setPreviousShow(4);
  EXPECT_EQ(action.getReservedStart(), 4);
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(SharedInfoTest, WordsLieWhereOtherToolsReadThem) {
  CSharedInfo info;
  OtherTool other;
  ASSERT_TRUE(other.attached());
  info.setPreviousShow(7);
  info.setMovementType(4);
  EXPECT_EQ(other.word(0), 7);  // reserved start
  EXPECT_EQ(other.word(4), 4);  // movement type
  // Writes from the other side must show through info at once, so the accessor may not keep a
  // private copy of the words.
  other.setWord(0, 0);
  other.setWord(4, 9);
  EXPECT_EQ(info.getReservedStart(), 0);
  EXPECT_EQ(info.getMovementType(), 9);
  info.setPreviousShow(3);
  info.setHideInfo();
  EXPECT_EQ(other.word(0), 0);
  EXPECT_EQ(other.word(4), 0);
}

// A segment that outlived every process which had it, as a killed tool leaves it behind.
TEST_F(SharedInfoTest, BlockThatNobodyHasAttachedAnyMoreIsFree) {
  struct Case {
    const char* what;
    std::int32_t words[2];  // reserved start, movement type
  };
  const Case cases[] = {
      {"another tool held the screen and a third asked for it", {3, 2}},
      {"the slot machine itself held the screen", {0, 4}},
  };
  const QString keyFile = QSharedMemory(QString::fromLatin1(CSharedInfo::kBlockName)).nativeKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      QFile file(keyFile);  // the block's last user took it along, as Qt does
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // ftok needs an existing file, hence the empty one above. Path and letter must give the key Qt
    // derives, or the accessor would make a segment of its own and never meet this one.
    const key_t key = ftok(QFile::encodeName(keyFile).constData(), 'Q');
    // Eight bytes hold the two words. IPC_EXCL fails if the key still has a segment, so the second
    // case also proves that the first left none.
    const int id = shmget(key, 8, 0600 | IPC_CREAT | IPC_EXCL);
    ASSERT_NE(id, -1);
    void* left = shmat(id, nullptr, 0);
    ASSERT_NE(left, reinterpret_cast<void*>(-1));
    std::memcpy(left, c.words, sizeof c.words);
    // Detaching does not remove a System V segment: it stays without users and keeps its words,
    // such as 3 and 2.
    shmdt(left);

    ModalBoxCatcher boxes;
    {
      CSharedInfo info;
      ASSERT_TRUE(info.isAttached());
      EXPECT_EQ(info.getMovementType(), 0);
      EXPECT_EQ(info.getReservedStart(), 0);
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Size 0 without IPC_CREAT only looks the key up. The accessor's scope has to end first, since
    // its detaching is what removes the segment.
    EXPECT_EQ(shmget(key, 0, 0), -1) << "removed by its last user";
  }
}

TEST_F(SharedInfoTest, BlockOfAnotherProgramTooSmallForBothWordsIsReportedOncePerAccessor) {
  QSharedMemory foreign(QString::fromLatin1(CSharedInfo::kBlockName));
  // Four bytes have room for the word at offset 0 but not for the one at offset 4.
  ASSERT_TRUE(foreign.create(4));
  ModalBoxCatcher boxes;
  {
    CSharedInfo first;
    CSharedInfo second;
    EXPECT_FALSE(first.isAttached());
    first.setMovementType(4);
    first.setPreviousShow(4);
    EXPECT_EQ(first.getMovementType(), 0);
    EXPECT_EQ(second.getReservedStart(), 0);
  }
  // Five calls on two accessors give two boxes: later calls on a failed accessor do nothing or
  // return 0 silently.
  expectOneBoxEach(boxes, 2, "shared memory attach error.");
}

TEST_F(SharedInfoTest, BlockThatCannotBeMadeIsReportedAndReadsZero) {
  // Qt keeps the key's file in the temporary folder, which is a plain file here.
  const QString notAFolder = QString::fromStdString(testenv::testDirectory()) + "/not-a-folder";
  writeFile(notAFolder, "x");
  // Must be in place before the accessor exists, because Qt builds the path of the key file from
  // TMPDIR.
  const testenv::ScopedEnv temporary("TMPDIR", notAFolder.toStdString());
  ModalBoxCatcher boxes;
  {
    CSharedInfo info;
    EXPECT_FALSE(info.isAttached());
    info.setMovementType(4);
    EXPECT_EQ(info.getMovementType(), 0);
  }
  expectOneBoxEach(boxes, 1, "shared memory create error.");
}

}  // namespace
