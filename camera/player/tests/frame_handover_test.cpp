#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "winsys/handles.h"
#include "winsys/section.h"
#include "zamo_frame_handover.h"

using namespace zamoprotocol;

namespace {

// Writes a record into "ZAMOSIZE" as another writer could have left it.
void forgeRecord(const FrameSizeRecord& record) {
  HANDLE section = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kFrameSizeSection);
  ASSERT_NE(section, nullptr);
  void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  std::memcpy(view, &record, sizeof record);
  UnmapViewOfFile(view);
  CloseHandle(section);
}

TEST(FrameHandOver, RecordAndBytesAsTheReaderSeesThem) {
  FrameHandOver writer;
  const std::string jpeg = std::string("\xFF\xD8", 2) + std::string(4996, 'q') + std::string("\xFF\xD9", 2);
  ASSERT_TRUE(writer.publish(jpeg.data(), static_cast<int>(jpeg.size()), RECT{180, 60, 820, 540}));

  FrameSizeRecord record{};
  std::vector<char> bytes;
  ASSERT_TRUE(readFrameHandOver(record, bytes));
  EXPECT_EQ((std::vector<int>{record.byteCount, record.imageLeft, record.imageTop, record.imageWidth, record.imageHeight}),
            (std::vector<int>{5000, 180, 60, 640, 480}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), jpeg);
  EXPECT_EQ(winsys::sectionSize(writer.dataSection()), kFrameDataSectionSize);
  EXPECT_EQ(winsys::sectionSize(writer.sizeSection()), 20u);
}

TEST(FrameHandOver, ByteCountNeverExceedsTheSection) {
  FrameHandOver writer;
  std::vector<char> huge(kFrameDataSectionSize + 1, 'h');
  ASSERT_TRUE(writer.publish(huge.data(), static_cast<int>(huge.size()), RECT{0, 0, 10, 10}));
  FrameSizeRecord record{};
  std::vector<char> bytes;
  ASSERT_TRUE(readFrameHandOver(record, bytes));
  EXPECT_EQ(record.byteCount, static_cast<int>(kFrameDataRoom)) << "the sequence word stays whole";
  EXPECT_EQ(bytes.size(), kFrameDataRoom);
}

TEST(FrameHandOver, ReaderDoesNotTrustCountsBeyondTheSection) {
  FrameHandOver writer;
  const std::string jpeg(100, 'j');
  ASSERT_TRUE(writer.publish(jpeg.data(), 100, RECT{1, 2, 3, 4}));
  constexpr auto kRoom = static_cast<std::int32_t>(kFrameDataRoom);
  struct Case {
    std::int32_t forged;
    std::int32_t read;
  };
  // A count the frame bytes' room cannot hold announces no frame at all, not the section's bytes.
  for (const Case& c : {Case{0x7FFFFFFF, 0}, Case{kRoom + 1, 0}, Case{-5, 0}, Case{0, 0}, Case{100, 100},
                        Case{kRoom, kRoom}}) {
    forgeRecord(FrameSizeRecord{c.forged, 1, 2, 2, 2});
    FrameSizeRecord record{};
    std::vector<char> bytes;
    ASSERT_TRUE(readFrameHandOver(record, bytes));
    EXPECT_EQ(record.byteCount, c.read) << c.forged;
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(c.read)) << c.forged;
    EXPECT_EQ(record.imageLeft, 1) << c.forged;
  }
}

TEST(FrameHandOver, SizeSectionShorterThanTheRecordHoldsNoFrame) {
  HANDLE data = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, kFrameDataSection);
  HANDLE size = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, kFrameSizeSection);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(size, nullptr);
  // Only a count fits, and it fits the data section.
  void* view = MapViewOfFile(size, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  const std::int32_t count = 100;
  std::memcpy(view, &count, sizeof count);
  UnmapViewOfFile(view);
  FrameSizeRecord record{7, 7, 7, 7, 7};
  std::vector<char> bytes(3);
  EXPECT_TRUE(readFrameHandOver(record, bytes));
  EXPECT_EQ((std::vector<int>{record.byteCount, record.imageLeft, record.imageHeight}), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(bytes.empty());
  CloseHandle(data);
  CloseHandle(size);
}

// The page reads the hand-over while the player writes frame after frame at full speed, each frame of
// its own length, rectangle and byte: every frame the page gets is one frame whole, record and bytes.
// Most reads meet the player writing and find none; the test goes on until many reads were made and
// enough of them found a frame.
TEST(FrameHandOver, AFrameReadWhileThePlayerWritesIsOneFrameWhole) {
  FrameHandOver writer;
  constexpr int kReads = 2000;
  constexpr int kWholeFrames = 20;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::atomic<int> reads{0}, whole{0};
  std::atomic<bool> writing{true};
  std::thread player([&] {
    std::vector<char> frame;
    for (int n = 1; reads.load() < kReads || whole.load() < kWholeFrames; ++n) {
      if (std::chrono::steady_clock::now() > giveUp) break;
      frame.assign(static_cast<std::size_t>(1024 * (1 + n % 64)), static_cast<char>(n % 256));
      writer.publish(frame.data(), static_cast<int>(frame.size()), RECT{n, 0, n + 640, 480});
    }
    writing = false;
  });
  int torn = 0, first = 0, last = 0;
  FrameSizeRecord record{};
  std::vector<char> bytes;
  while (writing.load()) {
    ++reads;
    if (!readFrameHandOver(record, bytes)) {
      ADD_FAILURE() << "the sections went away";
      break;
    }
    if (record.byteCount == 0) continue;  // the player wrote over every try: this frame is skipped
    const int n = record.imageLeft;
    const bool one = record.imageWidth == 640 && static_cast<int>(bytes.size()) == 1024 * (1 + n % 64) &&
                     std::all_of(bytes.begin(), bytes.end(), [n](char b) { return b == static_cast<char>(n % 256); });
    if (!one) ++torn;
    if (!first) first = n;
    last = n;
    ++whole;
  }
  const int wholeFrames = whole.load();
  // A reader that stopped early stops the player too.
  reads = kReads;
  whole = kWholeFrames;
  player.join();
  EXPECT_GE(wholeFrames, kWholeFrames);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(last, first) << "the page saw the frames go on";
}

TEST(FrameHandOver, NoSectionsNothingToRead) {
  FrameSizeRecord record{};
  std::vector<char> bytes;
  EXPECT_FALSE(readFrameHandOver(record, bytes));
}

}  // namespace
