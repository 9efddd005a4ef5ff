// The page's reading of a handed-over frame: the player's own picture of this frame when it is
// published, else a decode of the bytes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <functional>
#include <vector>

#include "framehandover.h"
#include "handover.h"
#include "velliqor/testkit.h"
#include "zamo_frame_pixels.h"

namespace {

// The picture the player says it decoded from a frame of jpegBytes bytes: one colour, told apart from
// the JPEG's own.
void publishPixels(zamoprotocol::FramePixels& pixels, int jpegBytes, QRgb colour) {
  QImage picture = pixels.reserve(QSize(64, 48));
  ASSERT_FALSE(picture.isNull());
  picture.fill(colour);
  ASSERT_TRUE(pixels.publish(picture, jpegBytes));
}

QRgb centreOf(const QPixmap& picture) { return picture.toImage().pixel(picture.width() / 2, picture.height() / 2); }

class HandedOverFrame : public testing::Test {
protected:
  CHostTestKit kit;  // pictures need the GUI application
};

TEST_F(HandedOverFrame, TakesThePlayersPictureOfThisFrameElseDecodes) {
  FrameHandOver handOver;
  zamoprotocol::FramePixels pixels;
  const QByteArray red = jpegOf(64, 48, Qt::red);
  handOver.publish(red);
  QPixmap picture;

  publishPixels(pixels, red.size(), qRgb(0, 0, 255));
  ASSERT_TRUE(readHandedOverFrame(picture));
  EXPECT_EQ(centreOf(picture), qRgb(0, 0, 255)) << "the shared picture of this frame";

  struct Case {
    const char* what;
    std::function<void()> publish;
  } cases[] = {
      {"a picture of another frame", [&] { publishPixels(pixels, red.size() + 1, qRgb(0, 0, 255)); }},
      {"no picture for this frame", [&] { pixels.publishNone(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.publish();
    ASSERT_TRUE(readHandedOverFrame(picture));
    EXPECT_GT(qRed(centreOf(picture)), 200) << "the page decodes the bytes";
    EXPECT_LT(qBlue(centreOf(picture)), 60);
  }
}

// The page's picture is the player's, not a copy: it stays whole while the player goes on, and its slot
// is free again once the page lets it go.
TEST_F(HandedOverFrame, ThePagesPictureHoldsItsSlotUntilItGoes) {
  FrameHandOver handOver;
  zamoprotocol::FramePixels pixels;
  zamoprotocol::FramePixelsReader reader;
  const QByteArray red = jpegOf(64, 48, Qt::red);
  handOver.publish(red);
  publishPixels(pixels, red.size(), qRgb(0, 0, 255));
  QPixmap shown;
  ASSERT_TRUE(readHandedOverFrame(shown, reader));
  for (int frame = 0; frame < 3 * zamoprotocol::kFramePixelsSlots; ++frame)
    publishPixels(pixels, red.size(), qRgb(0, 255, frame));
  EXPECT_EQ(centreOf(shown), qRgb(0, 0, 255)) << "the page's picture is left alone";
  std::vector<QImage> held;
  for (QImage slot = pixels.reserve(QSize(64, 48)); !slot.isNull(); slot = pixels.reserve(QSize(64, 48)))
    held.push_back(slot);
  EXPECT_EQ(held.size(), static_cast<std::size_t>(zamoprotocol::kFramePixelsSlots - 2));
  held.clear();
  shown = QPixmap();
  for (QImage slot = pixels.reserve(QSize(64, 48)); !slot.isNull(); slot = pixels.reserve(QSize(64, 48)))
    held.push_back(slot);
  EXPECT_EQ(held.size(), static_cast<std::size_t>(zamoprotocol::kFramePixelsSlots - 1)) << "the page let its go";
}

}  // namespace
