// The page's reading of a handed-over frame: the player's own decode of exactly these bytes when it
// is there, else a decode of the bytes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

#include "framehandover.h"
#include "handover.h"
#include "velliqor/testkit.h"
#include "zamo_frame_pixels.h"

namespace {

// The picture the player says it decoded: one colour, told apart from the JPEG's own.
void publishPixels(zamoprotocol::FramePixels& pixels, const QByteArray& decodedFrom, QRgb colour) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(colour);
  ASSERT_TRUE(pixels.publish(picture.constBits(), 64, 48, picture.bytesPerLine(), decodedFrom.size(),
                             zamoprotocol::frameHash(decodedFrom.constData(), static_cast<std::size_t>(decodedFrom.size()))));
}

QRgb centreOf(const QPixmap& picture) { return picture.toImage().pixel(picture.width() / 2, picture.height() / 2); }

class HandedOverFrame : public testing::Test {
protected:
  CHostTestKit kit;  // pictures need the GUI application
};

TEST_F(HandedOverFrame, TakesThePlayersPictureOfTheseBytesElseDecodes) {
  FrameHandOver handOver;
  zamoprotocol::FramePixels pixels;
  const QByteArray red = jpegOf(64, 48, Qt::red);
  handOver.publish(red);
  QPixmap picture;

  publishPixels(pixels, red, qRgb(0, 0, 255));
  ASSERT_TRUE(readHandedOverFrame(picture));
  EXPECT_EQ(centreOf(picture), qRgb(0, 0, 255)) << "the shared picture of these very bytes";

  publishPixels(pixels, jpegOf(64, 48, Qt::green), qRgb(0, 0, 255));
  ASSERT_TRUE(readHandedOverFrame(picture));
  EXPECT_GT(qRed(centreOf(picture)), 200) << "a picture of other bytes is not taken: the page decodes";
  EXPECT_LT(qBlue(centreOf(picture)), 60);
}

}  // namespace
