// The JPEG header that models 1, 3 and 4 put in front of the camera's picture data.
#include <gtest/gtest.h>

#include <algorithm>

#include "camsim/frames.h"
#include "jpeg_codec.h"
#include "jpeg_header.h"

namespace {

TEST(JpegHeaderTemplate, HoldsTheSegmentsAtTheirOffsets) {
  ASSERT_EQ(575u, JpegHeaderTemplate.size());
  struct Segment {
    std::size_t offset;
    BYTE marker;
    unsigned length;
  };
  // The segments join without gaps: 2 + 2 + 132 = 136, 136 + 2 + 418 = 556, and 556 + 2 + 17 =
  // 575, the template's size. Scan data can therefore follow directly.
  for (const Segment& s : {Segment{2, 0xDB, 132}, Segment{136, 0xC4, 418}, Segment{556, 0xC0, 17}}) {
    EXPECT_EQ(0xFF, JpegHeaderTemplate[s.offset]) << s.offset;
    EXPECT_EQ(s.marker, JpegHeaderTemplate[s.offset + 1]) << s.offset;
    EXPECT_EQ(s.length, JpegHeaderTemplate[s.offset + 2] * 256u + JpegHeaderTemplate[s.offset + 3]) << s.offset;
  }
  EXPECT_EQ(0xD8, JpegHeaderTemplate[1]);
  // Behind marker and length come the precision 8, height 0x0300 = 768, width 0x0400 = 1024 and
  // three components. The first is sampled 2x1 with quantization table 0, the others 1x1 with
  // table 1.
  const std::vector<BYTE> frame(JpegHeaderTemplate.begin() + 560, JpegHeaderTemplate.end());
  EXPECT_EQ((std::vector<BYTE>{8, 0x03, 0x00, 0x04, 0x00, 3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1}), frame);
}

TEST(JpegHeaderTemplate, HuffmanTablesAreTheStandardOnes) {
  struct Table {
    std::size_t offset;
    BYTE id;
    bool dc;
    bool chroma;
  };
  // Each table is an id byte, 16 counts and the values. The 12 values of the first make 1 + 16 +
  // 12 = 29 bytes, hence 169 after 140. In the id, the high digit is 1 for AC and the low digit is
  // the table number.
  for (const Table& t : {Table{140, 0x00, true, false}, Table{169, 0x10, false, false}, Table{348, 0x01, true, true},
                         Table{377, 0x11, false, true}}) {
    const std::vector<BYTE> standard = standardHuffmanTable(t.dc, t.chroma);
    EXPECT_EQ(t.id, JpegHeaderTemplate[t.offset]);
    const auto begin = JpegHeaderTemplate.begin() + static_cast<long>(t.offset) + 1;
    EXPECT_EQ(standard, std::vector<BYTE>(begin, begin + static_cast<long>(standard.size()))) << t.offset;
  }
}

// The header's tables must be the ones the camera codes with: scan data of a picture coded with the
// cameras' tables decodes behind the header exactly as in its own file.
TEST(JpegHeaderTemplate, CompletesTheCamerasScanDataToTheSamePicture) {
  // The quantization segment starts at 2, so its first id is at 6 with 64 values from 7, and the
  // second id is at 71 with values from 72. The picture has to be 1024 x 768 because the
  // template's frame size is not patched here.
  const std::vector<BYTE> ownFile =
      encodeLikeTheCamera(testImage(1024, 768, 1), JpegHeaderTemplate.data() + 7, JpegHeaderTemplate.data() + 72);
  const std::size_t scan = scanOffset(ownFile);
  ASSERT_GT(scan, 0u);
  std::vector<BYTE> withTemplate(JpegHeaderTemplate.size() + ownFile.size() - scan);
  std::copy(JpegHeaderTemplate.begin(), JpegHeaderTemplate.end(), withTemplate.begin());
  // Copies from the scan marker to the end of the file, so only the header segments are exchanged.
  std::copy(ownFile.begin() + static_cast<long>(scan), ownFile.end(), withTemplate.begin() + 575);

  camsim::Bytes expected;
  camsim::Bytes actual;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(camsim::decodeJpeg(ownFile, &expected, &width, &height));
  ASSERT_TRUE(camsim::decodeJpeg(withTemplate, &actual, &width, &height));
  EXPECT_EQ(1024, width);
  EXPECT_EQ(768, height);
  // Both files share the same scan bytes, so a wrong quantization value in the header would show
  // as different pixels.
  EXPECT_TRUE(expected == actual);
}

TEST(JpegHeaderTemplate, FrameSizePatchWritesBigEndianHeightThenWidth) {
  std::vector<BYTE> copy(JpegHeaderTemplate.begin(), JpegHeaderTemplate.end());
  // 960 is 0x03C0 and 1280 is 0x0500. The height starts at 561, right behind the precision byte. A
  // copy is patched because other tests read the shared template.
  patchJpegFrameSize(copy.data(), 1280, 960);
  EXPECT_EQ((std::vector<BYTE>{0x03, 0xC0, 0x05, 0x00}), std::vector<BYTE>(copy.begin() + 561, copy.begin() + 565));
}

}  // namespace
