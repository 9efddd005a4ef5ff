// The decoded picture beside the hand-over block: a reader takes it only for exactly the JPEG bytes
// it was decoded from, and only when the writer is not in the middle of a write.
#include <gtest/gtest.h>

#include <cstring>

#include "winsys/handles.h"
#include "winsys/section.h"
#include "zamo_frame_pixels.h"

using namespace zamoprotocol;

namespace {

const std::vector<char> kJpeg = {'\xFF', '\xD8', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', '\xFF', '\xD9'};

std::vector<std::uint32_t> read(const std::vector<char>& jpeg, bool* ok, int* width = nullptr, int* height = nullptr) {
  std::vector<std::uint32_t> pixels;
  *ok = readFramePixels(jpeg, [&](int w, int h) {
    if (width) *width = w;
    if (height) *height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    return pixels.data();
  });
  return pixels;
}

// Changes the section's header word at the index as another writer could have left it.
void forgeHeaderWord(int index, std::uint32_t value) {
  HANDLE section = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kFramePixelsSection);
  ASSERT_NE(section, nullptr);
  auto* view = static_cast<std::uint32_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[index] = value;
  UnmapViewOfFile(view);
  CloseHandle(section);
}

TEST(FramePixels, TheReaderGetsThePictureOfTheseBytesOnly) {
  bool ok = true;
  read(kJpeg, &ok);
  EXPECT_FALSE(ok) << "no section yet";

  FramePixels writer;
  // Three rows of two pixels, with padding at the end of each row of the source.
  const std::uint32_t rows[3][3] = {{1, 2, 0xDEAD}, {3, 4, 0xDEAD}, {5, 6, 0xDEAD}};
  ASSERT_TRUE(writer.publish(reinterpret_cast<const std::uint8_t*>(rows), 2, 3, 12, static_cast<int>(kJpeg.size()),
                             frameHash(kJpeg.data(), kJpeg.size())));
  int width = 0, height = 0;
  EXPECT_EQ(read(kJpeg, &ok, &width, &height), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 3);

  // Other bytes of the same length, and the same bytes cut short, are another frame.
  std::vector<char> other = kJpeg;
  other[5] = 'x';
  read(other, &ok);
  EXPECT_FALSE(ok);
  read(std::vector<char>(kJpeg.begin(), kJpeg.end() - 1), &ok);
  EXPECT_FALSE(ok);
}

TEST(FramePixels, WritesInProgressAndImpossibleSizesAreNotRead) {
  FramePixels writer;
  const std::uint32_t pixels[4] = {7, 7, 7, 7};
  const auto publish = [&] {
    ASSERT_TRUE(writer.publish(reinterpret_cast<const std::uint8_t*>(pixels), 2, 2, 8,
                               static_cast<int>(kJpeg.size()), frameHash(kJpeg.data(), kJpeg.size())));
  };
  struct Case {
    const char* what;
    int word;  // header word: 0 sequence, 4 width, 5 height
    std::uint32_t value;
  };
  for (const Case& c : {Case{"a write in progress", 0, 3}, Case{"no width", 4, 0}, Case{"negative height", 5, 0xFFFFFFFF},
                        Case{"beyond the section", 4, 1u << 22}}) {
    SCOPED_TRACE(c.what);
    publish();
    forgeHeaderWord(c.word, c.value);
    bool ok = true;
    read(kJpeg, &ok);
    EXPECT_FALSE(ok);
  }
  // A picture larger than the section is not published at all.
  EXPECT_FALSE(writer.publish(reinterpret_cast<const std::uint8_t*>(pixels), 4096, 4096, 4 * 4096, 1, 0));
}

// The page keeps one reader for all frames: it follows a writer that comes late, each new frame, and a
// writer that comes after the first one has gone (a player started anew).
TEST(FramePixels, AKeptReaderFollowsFramesAndWriters) {
  FramePixelsReader reader;
  std::vector<std::uint32_t> pixels;
  const auto read = [&](const std::vector<char>& jpeg) {
    pixels.clear();
    return reader.read(jpeg, [&](int w, int h) {
      pixels.assign(static_cast<std::size_t>(w) * h, 0);
      return pixels.data();
    });
  };
  const auto publish = [](FramePixels& writer, const std::vector<char>& jpeg, std::uint32_t colour) {
    const std::uint32_t picture[2] = {colour, colour};
    ASSERT_TRUE(writer.publish(reinterpret_cast<const std::uint8_t*>(picture), 2, 1, 8, static_cast<int>(jpeg.size()),
                               frameHash(jpeg.data(), jpeg.size())));
  };
  EXPECT_FALSE(read(kJpeg)) << "no writer yet";
  std::vector<char> second = kJpeg;
  second[3] = 'z';
  {
    FramePixels first;
    publish(first, kJpeg, 1);
    EXPECT_TRUE(read(kJpeg));
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{1, 1}));
    publish(first, second, 2);
    EXPECT_FALSE(read(kJpeg)) << "the frame has moved on";
    EXPECT_TRUE(read(second));
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{2, 2}));
  }
  FramePixels next;
  publish(next, kJpeg, 3);
  EXPECT_TRUE(read(kJpeg));
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{3, 3}));
}

}  // namespace
