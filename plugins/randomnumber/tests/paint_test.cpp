// What the slot machine draws: case, face, buttons, coin tray and drums.
#include <QImage>

#include "windowfixture.h"

namespace {

class PaintTest : public WindowTest {
protected:
  QImage picture() { return window->grab().toImage(); }
  QColor at(const QImage& image, QPoint machinePoint) { return image.pixelColor(window->origin() + machinePoint); }
  // Dark pixels in the 40 x 40 square below a point of the machine.
  int darkPixels(const QImage& image, QPoint machinePoint) {
    int dark = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (qGray(image.pixel(window->origin() + machinePoint + QPoint(x, y))) < 60) ++dark;
      }
    }
    return dark;
  }
};

TEST_F(PaintTest, MachinePartsHaveTheirColours) {
  makeWindow(3);
  const QImage image = picture();
  struct Case {
    QPoint point;
    QColor colour;
    const char* part;
  };
  const Case cases[] = {
      {QPoint(40, 85), QColor(Qt::lightGray), "face below the drums"},
      {QPoint(60, 110), QColor(Qt::darkBlue).lighter(170), "case"},
      {QPoint(330, 60), QColor(Qt::darkBlue).lighter(190), "side panel"},
      {QPoint(40, 139), QColor(Qt::yellow), "add button's arrow"},
      {QPoint(24, 127), QColor(Qt::darkBlue), "add button's box"},
      {QPoint(206, 139), QColor(Qt::yellow), "remove button's arrow"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(image, c.point).rgb(), c.colour.rgb()) << c.part;
  const QImage tray(":/images/pockets.PNG");
  ASSERT_FALSE(tray.isNull());
  EXPECT_EQ(image.pixel(window->closeRect().topLeft() + QPoint(25, 8)), tray.pixel(25, 8));
  // Every drum window shows a digit: black strokes on white.
  for (int drum = 0; drum < 3; ++drum) {
    const QPoint window0 = window->DrumBasePt(drum) - window->origin() + QPoint(20, -5);
    EXPECT_GT(darkPixels(image, window0), 30) << drum;
  }
}

TEST_F(PaintTest, MissingButtonsAreNotDrawn) {
  struct Case {
    int digits;
    QPoint point;  // where the missing button's arrow would be
  };
  const Case cases[] = {{7, QPoint(40, 139)}, {1, QPoint(56, 139)}};
  for (const Case& c : cases) {
    makeWindow(c.digits);
    EXPECT_NE(at(picture(), c.point).rgb(), QColor(Qt::yellow).rgb()) << c.digits;
  }
}

}  // namespace
