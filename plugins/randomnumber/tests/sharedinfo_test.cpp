// The screen block shared with other full-screen drawing tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sharedinfo.h"
#include "slottest.h"
#include "velliqor/testkit.h"
#include "winsys/handles.h"
#include "winsys/section.h"

namespace {

// The block as another tool sees it: the raw 8 bytes.
class RawBlock {
public:
  RawBlock() {
    mapping_ = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, CSharedInfo::kBlockName);
    if (mapping_) view_ = static_cast<unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  }
  ~RawBlock() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  RawBlock(const RawBlock&) = delete;
  RawBlock& operator=(const RawBlock&) = delete;
  bool open() const { return view_ != nullptr; }
  std::int32_t word(int offset) const {
    std::int32_t value;
    std::memcpy(&value, view_ + offset, sizeof value);
    return value;
  }
  void setWord(int offset, std::int32_t value) { std::memcpy(view_ + offset, &value, sizeof value); }

private:
  HANDLE mapping_ = nullptr;
  unsigned char* view_ = nullptr;
};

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
  RawBlock raw;
  ASSERT_TRUE(raw.open());
  info.setPreviousShow(7);
  info.setMovementType(4);
  EXPECT_EQ(raw.word(0), 7);  // reserved start
  EXPECT_EQ(raw.word(4), 4);  // movement type
  raw.setWord(0, 0);
  raw.setWord(4, 9);
  EXPECT_EQ(info.getReservedStart(), 0);
  EXPECT_EQ(info.getMovementType(), 9);
  info.setHideInfo();
  EXPECT_EQ(raw.word(0), 0);
  EXPECT_EQ(raw.word(4), 0);
}

TEST_F(SharedInfoTest, UnavailableBlockIsReportedOncePerAccessorAndReadsZero) {
  // Another program holds a block of that name that is too small to be ours.
  HANDLE foreign = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, CSharedInfo::kBlockName);
  ASSERT_TRUE(foreign);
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
  ASSERT_EQ(boxes.boxes.size(), 2);
  for (const ModalBoxCatcher::Box& box : boxes.boxes) {
    EXPECT_EQ(box.title, "error");
    EXPECT_EQ(box.text, "shared memory attach error.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_FALSE(box.hasParent);
    EXPECT_TRUE(box.flags & Qt::MSWindowsFixedSizeDialogHint);
  }
  CloseHandle(foreign);
}

}  // namespace
