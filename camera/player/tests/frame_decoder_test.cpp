// The frame decoder gives the very picture the toolkit's JPEG reader gives (pixels, format, resolution),
// for camera frames and for the pictures it leaves to that reader; broken bytes, data that ends before
// the last row and pictures larger than a frame may be give no picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "camsim/frames.h"
#include "jpeg_fixtures.h"
#include "peak_memory.h"
#include "zamo_frame_bound.h"
#include "zamo_frame_decoder.h"

namespace {

struct BytesCase {
  std::string name;
  QByteArray bytes;
};

QByteArray cameraFrame(int width, int height, std::uint32_t counter) {
  const camsim::Bytes jpeg = camsim::encodeFrame(width, height, counter);
  return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size()));
}

// A picture with colour edges written by the toolkit: its own subsampling, quality and resolution.
QByteArray writtenPicture(QImage::Format format, int quality) {
  QImage picture(97, 61, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.fillRect(10, 5, 40, 30, Qt::red);
  painter.fillRect(50, 20, 30, 35, QColor(20, 140, 250));
  painter.drawLine(0, 60, 96, 0);
  painter.end();
  picture = picture.convertToFormat(format);
  picture.setDotsPerMeterX(3780);
  picture.setDotsPerMeterY(2835);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", quality);
  return bytes;
}

QImage toolkitPicture(const QByteArray& bytes) {
  QImage picture;
  picture.loadFromData(bytes, "JPEG");
  return picture;
}

TEST(FrameDecoder, GivesThePictureTheToolkitReaderGives) {
  const QByteArray frame = cameraFrame(1024, 768, 1);
  const BytesCase cases[] = {
      {"camera frame", frame},
      {"another frame and size", cameraFrame(640, 480, 7)},
      {"odd size", cameraFrame(333, 201, 42)},
      {"colour, fine quality, resolution", writtenPicture(QImage::Format_RGB32, 95)},
      {"colour, coarse quality", writtenPicture(QImage::Format_RGB32, 20)},
      {"grey", writtenPicture(QImage::Format_Grayscale8, 80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage expected = toolkitPicture(c.bytes);
    ASSERT_FALSE(expected.isNull());
    const QImage decoded = zamoprotocol::decodeFrame(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()));
    EXPECT_EQ(decoded.format(), expected.format());
    EXPECT_EQ(decoded.size(), expected.size());
    EXPECT_EQ(decoded.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(decoded.dotsPerMeterY(), expected.dotsPerMeterY());
    EXPECT_TRUE(decoded == expected);
  }
}

TEST(FrameDecoder, BytesThatAreNoPictureGiveNone) {
  const QByteArray frame = cameraFrame(64, 48, 3);
  const QByteArray wide = cameraFrame(640, 480, 1);
  const BytesCase cases[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray(500, '\x5a')},
      {"start marker only", QByteArray("\xFF\xD8", 2)},
      {"header cut before the frame", frame.left(30)},
      {"frame that breaks off", wide.left(wide.size() / 2)},
      {"frame that breaks off just before its end", wide.chopped(100)},
      {"grey picture that breaks off", writtenPicture(QImage::Format_Grayscale8, 80).chopped(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(zamoprotocol::decodeFrame(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size())).isNull());
  }
  EXPECT_TRUE(zamoprotocol::decodeFrame(nullptr, 10).isNull());
}

// The header is read first: a frame declaring a picture beyond the largest a frame may be is refused
// before anything is allocated for it, however few bytes it has; at the bound it decodes. A header
// within the bound over data that ends early is refused too.
TEST(FrameDecoder, RefusesPicturesBeyondTheBoundBeforeAllocating) {
  using zamoprotocol::kLargestFrameHeight;
  using zamoprotocol::kLargestFrameWidth;
  const QByteArray small = cameraFrame(16, 16, 1);
  const QByteArray grey = writtenPicture(QImage::Format_Grayscale8, 80);
  enum Outcome { kDecoded, kRefusedUnallocated, kRefused };
  struct SizeCase {
    std::string name;
    QByteArray bytes;
    Outcome outcome;
  };
  const SizeCase cases[] = {
      {"under a KiB declaring 17944 x 18249", frametest::declaringSize(small, 17944, 18249), kRefusedUnallocated},
      {"grey, declaring 17944 x 18249", frametest::declaringSize(grey, 17944, 18249), kRefusedUnallocated},
      {"one column beyond", cameraFrame(kLargestFrameWidth + 1, kLargestFrameHeight, 5), kRefusedUnallocated},
      {"one row beyond", cameraFrame(kLargestFrameWidth, kLargestFrameHeight + 1, 5), kRefusedUnallocated},
      {"at the bound", cameraFrame(kLargestFrameWidth, kLargestFrameHeight, 5), kDecoded},
      {"one row less", cameraFrame(kLargestFrameWidth, kLargestFrameHeight - 1, 5), kDecoded},
      {"declaring the bound over a small picture's data",
       frametest::declaringSize(small, kLargestFrameWidth, kLargestFrameHeight), kRefused},
  };
  // A refused frame's cost is libjpeg's header state, far below the picture at the bound.
  constexpr std::size_t kRefusedBudget = 4u << 20;
  static_assert(kRefusedBudget < std::size_t{kLargestFrameWidth} * kLargestFrameHeight * 4, "the budget tells");
  EXPECT_LT(small.size(), 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QSize> asked;
    const auto allocate = [&asked](const QSize& size) {
      asked.push_back(size);
      return QImage();
    };
    const frametest::PeakMemory peak;
    const QImage decoded = zamoprotocol::decodeFrame(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()), allocate);
    const std::size_t rise = peak.rise();
    EXPECT_EQ(decoded.isNull(), c.outcome != kDecoded);
    if (c.outcome == kDecoded) {
      EXPECT_TRUE(decoded == toolkitPicture(c.bytes));
    }
    if (c.outcome != kRefusedUnallocated) continue;
    EXPECT_TRUE(asked.empty());
    EXPECT_LT(rise, kRefusedBudget);
  }
}

// The last frame's pixels take the next frame when nobody else holds them; a picture still shown
// elsewhere keeps its pixels.
TEST(FrameDecoder, TakesTheSparePixelsOnlyWhenNobodyHoldsThem) {
  const QByteArray first = cameraFrame(320, 240, 1), second = cameraFrame(320, 240, 2);
  const auto decode = [](const QByteArray& bytes, QImage spare) {
    return zamoprotocol::decodeFrame(bytes.constData(), static_cast<std::size_t>(bytes.size()), std::move(spare));
  };
  QImage last = decode(first, QImage());
  const uchar* pixels = last.constBits();
  QImage next = decode(second, std::move(last));
  EXPECT_EQ(next.constBits(), pixels) << "sole owner: its pixels are used again";
  EXPECT_TRUE(next == toolkitPicture(second));

  const QImage shown = next;  // a copy that a painting still holds
  QImage third = decode(first, next);
  EXPECT_NE(third.constBits(), shown.constBits());
  EXPECT_TRUE(shown == toolkitPicture(second)) << "the held picture is untouched";
  EXPECT_TRUE(third == toolkitPicture(first));

  const QImage other = decode(cameraFrame(160, 120, 3), QImage(third));
  EXPECT_EQ(other.size(), QSize(160, 120)) << "another size gets pixels of its own";
}

}  // namespace
