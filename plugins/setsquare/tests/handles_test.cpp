// Where the ten handles lie, their cursors (the resize ones turn with the item) and the pen cursor.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QTemporaryDir>
#include <cmath>

#include "geohelper.h"
#include "handles.h"
#include "scoped_env.h"
#include "testsupport.h"
#include "velliqor/log.h"
#include "velliqor/velliqor.h"

namespace {

using namespace dizuvururu;

// The values index the vector that setupHandles fills, so their order has to match the order in
// which it appends the handles. In the overlaps probed below the handle with the higher index
// wins: the centre (9) over the ruler strip (8), a knob (6 or 7) over its drawing strip (4 or 5).
enum Row { kClose, kSizeLeft, kSizeRight, kRotate, kDrawRed, kDrawBlue, kKnobRed, kKnobBlue, kRuler, kCentre };

struct Laid {
  // Declared ahead of the handles so that it outlives them: members are destroyed in reverse
  // order, and the handles are made for this item.
  CDizuvururuItem item;
  QVector<boost::shared_ptr<CToolItemHandle>> handles;
  // Size and angles are stored before setupHandles runs, so the layout comes from them and not
  // from the item's defaults.
  Laid(int size, int red, int blue) {
    item.m_size = size;
    item.m_redNeedleAngle = red;
    item.m_blueNeedleAngle = blue;
    item.setupHandles(handles);
  }
  CToolItemHandle& at(Row row) { return *handles[row]; }
  QPointF knobCentre(Row row) { return at(row).getRect().center(); }
  // The cast is unchecked: passing a row other than kDrawRed or kDrawBlue would be undefined
  // behaviour.
  double needleStripLength(Row row) {
    const QPolygon line = static_cast<CToolItemHandleDrawingNeedle&>(at(row)).needleLine();
    return QLineF(line[0], line[1]).length();
  }
  // Corners 0 and 3 are the two ends of one long edge of the four-cornered strip, so their
  // distance is its length and not its 50 unit width.
  double resizeStripLength(Row row) {
    const QPolygonF strip = at(row).getHanldePolygon();
    return QLineF(strip[0], strip[3]).length();
  }
};

void expectNear(const QPointF& actual, const QPointF& expected, double tolerance, const char* what) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

class HandlesTest : public SetSquareTest {};

// The red knob sits 600 from the pivot at -45 degrees, which with y pointing down is 600 * cos 45
// = 424.26 both to the right and downwards. The blue needle at 90 points straight down, so its
// knob has x = 0.
TEST_F(HandlesTest, DefaultItemLayout) {
  Laid laid(3000, -45, 90);
  EXPECT_EQ(laid.at(kRuler).getRect(), QRectF(-1500, -60, 3000, 60));
  EXPECT_EQ(laid.at(kCentre).getRect(), QRectF(-60, -60, 120, 120));
  EXPECT_EQ(laid.at(kRotate).getRect(), QRectF(-25, 1260, 50, 50));
  EXPECT_EQ(laid.at(kClose).getRect(), QRectF(-25, 1380, 50, 50));
  expectNear(laid.knobCentre(kKnobRed), QPointF(424.26, 424.26), 0.01, "red knob");
  expectNear(laid.knobCentre(kKnobBlue), QPointF(0, 428), 1e-9, "blue knob");
  EXPECT_EQ(laid.at(kKnobRed).getRect().size(), QSizeF(120, 120));
  // The guide line is made of integer points: a slanted one is a rounding off its length.
  EXPECT_NEAR(laid.needleStripLength(kDrawRed), 825, 1.0);
  EXPECT_DOUBLE_EQ(laid.needleStripLength(kDrawBlue), 825);
  EXPECT_NEAR(laid.resizeStripLength(kSizeLeft), 1848.35, 1.0);
  EXPECT_NEAR(laid.resizeStripLength(kSizeRight), 1848.35, 1.0);
  // The blue strip runs straight down from the pivot, 120 wide.
  EXPECT_EQ(laid.at(kDrawBlue).getRect(), QRectF(-60, 0, 120, 825));
}

// The points are in item coordinates. With legs on |x| + y = 1500, (1155, 300) lies about 32 units
// inside the right leg and hits the 50 wide strip, while (-1100, 300) lies about 71 inside the
// left one and misses.
TEST_F(HandlesTest, HostFindsTheHandleUnderThePointer) {
  Laid laid(3000, -45, 90);
  // Fills the item's own handle list, which handleAt searches. The vector in Laid holds separate
  // objects, so the expected pointers below have to come from item.handles().
  laid.item.initializeHandles();
  struct Case {
    QPointF point;
    int row;  // -1: no handle, the item's own arrow
  };
  // Scales a distance along the 45 degree diagonal to its x and y parts: 300 * d is about 212, a
  // point on the red strip beyond the centre handle and short of the red knob at 600.
  const double d = 1 / std::sqrt(2.0);
  const Case cases[] = {
      {{-600, -30}, kRuler},
      {{1490, -1}, kRuler},
      {{0, -30}, kCentre},  // the move handle lies over the middle of the ruler strip
      {{10, 10}, kCentre},
      {{424, 424}, kKnobRed},  // the knobs lie over their needle strips
      {{300 * d, 300 * d}, kDrawRed},
      {{0, 428}, kKnobBlue},
      {{0, 700}, kDrawBlue},
      {{0, 900}, -1},  // beyond the needle strip
      {{0, 1285}, kRotate},
      {{0, 1405}, kClose},
      {{-1155, 300}, kSizeLeft},  // strips 50 wide along the short sides
      {{1155, 300}, kSizeRight},
      {{-1100, 300}, -1},
      {{-400, 300}, -1},
  };
  for (const Case& c : cases) {
    CToolItemHandle* expected = c.row < 0 ? nullptr : laid.item.handles()[c.row].get();
    EXPECT_EQ(laid.item.handleAt(c.point), expected) << c.point.x() << "," << c.point.y();
  }
}

// The expected numbers fit size / 5 for the red knob and size / 7 cut to a whole number for the
// blue one: 3000 / 7 = 428.57 gives 428. The needle strips fit 0.275 * size, also cut: 2500 gives
// 687.5 and so 687.
TEST_F(HandlesTest, KnobDistancesAndStripLengthsFollowTheSize) {
  struct Case {
    int size;
    double redDistance;
    double blueDistance;
    double needleStrip;
  };
  const Case cases[] = {
      {3000, 600, 428, 825},
      {2500, 500, 357, 687},
      {30000, 6000, 4285, 8250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Laid laid(c.size, -45, 90);
    EXPECT_NEAR(QLineF(QPointF(0, 0), laid.knobCentre(kKnobRed)).length(), c.redDistance, 1e-6);
    EXPECT_NEAR(QLineF(QPointF(0, 0), laid.knobCentre(kKnobBlue)).length(), c.blueDistance, 1e-6);
    EXPECT_NEAR(laid.needleStripLength(kDrawRed), c.needleStrip, 1.0);
    EXPECT_DOUBLE_EQ(laid.needleStripLength(kDrawBlue), c.needleStrip);
    // The 420 is a fixed amount that does not grow with the size. For 3000, h is 1500 and the
    // length is the root of 1500² + 1080², about 1848.35.
    const double h = c.size / 2;
    EXPECT_NEAR(laid.resizeStripLength(kSizeRight), std::sqrt(h * h + (h - 420) * (h - 420)), 1.0);
  }
}

// The two angles count from opposite ends of the edge: red -180 and blue 0 both point left, red 0
// and blue 180 both point right. Both needles therefore coincide in each case.
TEST_F(HandlesTest, NeedlesAtTheirRangeEndsLieOnTheLongEdge) {
  struct Case {
    int red;
    int blue;
    double side;  // -1: left half of the edge, +1: right half
  };
  const Case cases[] = {{-180, 0, -1}, {0, 180, 1}};
  for (const Case& c : cases) {
    Laid laid(3000, c.red, c.blue);
    for (const Row knob : {kKnobRed, kKnobBlue}) {
      const QPointF centre = laid.knobCentre(knob);
      EXPECT_NEAR(centre.y(), 0, 1e-9) << c.red;
      // Multiplying by side makes x positive exactly when the knob is on the expected half, so one
      // check serves both cases.
      EXPECT_GT(centre.x() * c.side, 0) << c.red;
    }
    for (const Row strip : {kDrawRed, kDrawBlue}) {
      const QPolygon line = static_cast<CToolItemHandleDrawingNeedle&>(laid.at(strip)).needleLine();
      EXPECT_EQ(line[0], QPoint(0, 0));
      EXPECT_EQ(line[1].y(), 0) << c.red;
      EXPECT_EQ(line[1].x(), static_cast<int>(c.side * 825)) << c.red;
    }
  }
}

TEST_F(HandlesTest, ResizeStripsLieInsideTheTriangleAlongTheShortSides) {
  Laid laid(3000, -45, 90);
  const QPainterPath outline = laid.item.shape();
  for (const Row row : {kSizeLeft, kSizeRight}) {
    const QPolygonF strip = laid.at(row).getHanldePolygon();
    ASSERT_EQ(strip.size(), 4);
    const QPointF middle = strip.boundingRect().center();
    EXPECT_TRUE(outline.contains(middle)) << row;
    // Compares two truth values, so it also fails if the right strip's middle falls in the left
    // half.
    EXPECT_EQ(middle.x() < 0, row == kSizeLeft);
  }
}

// The double arrow stands across its leg. Unrotated, the right leg faces down and right; 45
// degrees clockwise turns that to straight down, hence the vertical cursor, and 90 to down and
// left. A half turn gives the same arrow again. The switch to the next shape comes at 22 degrees,
// not at 22.5.
TEST_F(HandlesTest, ResizeCursorsTurnWithTheItem) {
  struct Case {
    double rotation;
    Qt::CursorShape right;
    Qt::CursorShape left;
  };
  const Case cases[] = {
      {0, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
      {21.9, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
      {22, Qt::SizeVerCursor, Qt::SizeHorCursor},
      {30, Qt::SizeVerCursor, Qt::SizeHorCursor},
      {70, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor},
      {180, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
      {359.9, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
  };
  for (const Case& c : cases) {
    Laid laid(3000, -45, 90);
    // Turned after the handles were set up, so a cursor shape fixed during setup would fail here.
    laid.item.setRotation(c.rotation);
    EXPECT_EQ(laid.at(kSizeRight).getCursor().shape(), c.right) << c.rotation;
    EXPECT_EQ(laid.at(kSizeLeft).getCursor().shape(), c.left) << c.rotation;
  }
}

TEST_F(HandlesTest, FixedCursors) {
  Laid laid(3000, -45, 90);
  struct Case {
    Row row;
    Qt::CursorShape shape;
  };
  const Case cases[] = {
      {kClose, Qt::PointingHandCursor}, {kKnobRed, Qt::PointingHandCursor}, {kKnobBlue, Qt::PointingHandCursor},
      {kCentre, Qt::OpenHandCursor},    {kRuler, Qt::BitmapCursor},         {kDrawRed, Qt::BitmapCursor},
      {kDrawBlue, Qt::BitmapCursor},
  };
  for (const Case& c : cases) EXPECT_EQ(laid.at(c.row).getCursor().shape(), c.shape) << c.row;
  // BitmapCursor says only that the cursor is a picture, so the pen is told apart by its hot spot
  // and the rotate cursor by comparing pixels.
  const QCursor pen = laid.at(kRuler).getCursor();
  EXPECT_EQ(pen.hotSpot(), QPoint(1, 30));
  EXPECT_EQ(laid.at(kRotate).getCursor().pixmap().toImage(), CToolItemHandleRotate(50).getCursor().pixmap().toImage());
}

// A host whose resources lack the pen cursor.
TEST(HandlesWithoutPenCursor, DrawingHandlesShowTheArrowAndNothingElseChanges) {
  QTemporaryDir emptyResources;
  // Set before the kit is built, so the host already sees the empty directory when it starts;
  // being declared earlier, it is also undone after the kit is gone.
  const testenv::ScopedEnv resources("VELLIQOR_RESOURCE_DIR", emptyResources.path().toLocal8Bit().constData());
  CHostTestKit kit;
  // Makes sure the premise holds: if the picture were still found, the arrow shapes expected below
  // would mean nothing.
  ASSERT_FALSE(QFile::exists(CVelliqor::getResourceFilePath("cursors/quillmark_cursor") + ".png"));
  Laid laid(3000, -45, 90);
  // In the order of Row. The arrow replaces the pen at 4, 5 and 8, while the rotate handle at 3
  // keeps its picture.
  const Qt::CursorShape expected[] = {Qt::PointingHandCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                      Qt::BitmapCursor,       Qt::ArrowCursor,     Qt::ArrowCursor,
                                      Qt::PointingHandCursor, Qt::PointingHandCursor, Qt::ArrowCursor,
                                      Qt::OpenHandCursor};
  for (int row = 0; row < 10; ++row) EXPECT_EQ(laid.handles[row]->getCursor().shape(), expected[row]) << row;
}

TEST(LoadCursor, LoadsOnlyReadablePngFiles) {
  CHostTestKit kit;
  QTemporaryDir dir;
  const QString picture = dir.filePath("picture");
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture + ".png", "PNG"));
  ASSERT_TRUE(image.save(dir.filePath("jpeg.png"), "JPEG"));  // wrong content behind the name
  QFile text(dir.filePath("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  QFile unreadable(dir.filePath("locked.png"));
  ASSERT_TRUE(image.save(unreadable.fileName(), "PNG"));
  // Leaves the owner write permission alone, so the file exists with valid content but cannot be
  // opened for reading by an ordinary user.
  unreadable.setPermissions(QFileDevice::WriteOwner);

  struct Case {
    QString name;
    bool loads;
  };
  const Case cases[] = {
      {picture, true},
      {QString(), false},
      {dir.filePath("missing"), false},
      {dir.filePath("text"), false},
      {dir.filePath("jpeg"), false},
      {picture + ".png", false},  // the extension is added by the loader
  };
  for (const Case& c : cases) {
    // The caller owns the returned cursor, and a failed load gives null, which makes the pointer
    // convert to false.
    std::unique_ptr<QCursor> cursor(CGeoHelper::loadCursor(c.name, QPoint(1, 30)));
    EXPECT_EQ(static_cast<bool>(cursor), c.loads) << c.name.toStdString();
    if (cursor) {
      EXPECT_EQ(cursor->hotSpot(), QPoint(1, 30));
    }
  }
  if (!QFileInfo(unreadable.fileName()).isReadable()) {  // root reads everything
    EXPECT_EQ(std::unique_ptr<QCursor>(CGeoHelper::loadCursor(dir.filePath("locked"), QPoint())), nullptr);
  }
}

TEST(LoadCursor, WritesTraceLinesOnlyAtTraceLevel) {
  CHostTestKit kit;
  for (const char* level : {"TRACE", "INFO"}) {
    QStringList lines;
    // The sink holds a reference to this round's list, so it is installed anew in each round.
    CLogSystem::setSink([&](const QString&, const QString& line) { lines << line; });
    CLogSystem::setLevel(level);
    // The empty name makes the load fail, which shows that the Exit line is written on the failing
    // path too. Deleting the null result does nothing.
    delete CGeoHelper::loadCursor(QString(), QPoint());
    if (QString(level) == "TRACE") {
      ASSERT_EQ(lines.size(), 2);
      EXPECT_TRUE(lines[0].startsWith(".\\dizuvururu(")) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].endsWith("Enter CGeoHelper::loadCursor")) << lines[0].toStdString();
      EXPECT_TRUE(lines[1].endsWith("Exit CGeoHelper::loadCursor")) << lines[1].toStdString();
    } else {
      EXPECT_TRUE(lines.isEmpty());
    }
  }
  // Removes the sink, whose list ended with the last round; a later log line would otherwise write
  // to a dead object.
  CLogSystem::setSink(nullptr);
}

}  // namespace
