// What the set square draws: texts with their places and fonts, and the scale marks, read from a
// paint device that records the painter's output.
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextItem>
#include <cmath>
#include <map>

#include "testsupport.h"
#include "velliqor/component.h"

namespace {

// Takes the place of a real drawing backend and keeps the text and lines it is given, while
// pixmaps, paths and polygons are dropped. Because it claims every feature, the painter hands over
// untransformed coordinates together with the transform, and the engine has to map them itself.
class RecordingEngine : public QPaintEngine {
public:
  struct Text {
    QString text;
    QPointF at;  // device coordinates of the baseline start
    QTransform transform;
    QFont font;
    QColor colour;
    double width;
    double ascent;
    double descent;
  };

  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  // The painter reports a changed state before the drawing that uses it, and the flags tell which
  // parts are valid. Transform and pen are kept because the drawing calls do not carry them.
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyTransform) transform_ = state.transform();
    if (state.state() & DirtyPen) pen_ = state.pen();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    // The position is stored already mapped, with the transform beside it, so that a test can go
    // back to the text's own coordinates.
    texts.push_back({item.text(), transform_.map(p), transform_, item.font(), pen_.color(), item.width(),
                     item.ascent(), item.descent()});
  }
  // Lines drawn with integer coordinates arrive here too, since the base class converts them to
  // QLineF.
  void drawLines(const QLineF* drawn, int count) override {
    for (int i = 0; i < count; ++i) lines.push_back(transform_.map(drawn[i]));
  }

  std::vector<Text> texts;
  std::vector<QLineF> lines;

private:
  QTransform transform_;
  QPen pen_;
};

class RecordingDevice : public QPaintDevice {
public:
  QPaintEngine* paintEngine() const override { return &engine; }
  // Mutable because paintEngine() is const yet has to hand out a pointer through which the painter
  // changes the engine.
  mutable RecordingEngine engine;

protected:
  // The figures agree with each other: 100000 pixels at 96 per inch are 100000 / 96 * 25.4, about
  // 26458 mm.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
        return 100000;
      case PdmWidthMM:
      case PdmHeightMM:
        return 26458;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

const QString kDegree = QString(QChar(0xB0));

class PaintingTest : public SetSquareTest {
protected:
  // The display scale is global and would otherwise carry over into the tests that follow.
  void TearDown() override { CComponent::setDpiScale(1.0); }

  // Paints the item as the scene would, with a caller's pen of its own.
  RecordingEngine& paint(CDizuvururuItem& item) {
    // Each call replaces the device, so an engine reference or text pointer from an earlier paint
    // is invalid from here on.
    device.reset(new RecordingDevice);
    QPainter painter(device.get());
    // A colour that differs from the blue of the scale labels, so text drawn with the caller's pen
    // can be recognised.
    painter.setPen(QPen(Qt::magenta));
    QStyleOptionGraphicsItem option;
    item.paint(&painter, &option, nullptr);
    painter.end();
    return device->engine;
  }
  // Gives the first text that ends in a degree sign, or null. The pointer leads into the engine's
  // list and lasts until the next paint.
  static const RecordingEngine::Text* angleText(const RecordingEngine& engine) {
    for (const auto& text : engine.texts) {
      if (text.text.endsWith(kDegree)) return &text;
    }
    return nullptr;
  }
  // Texts of the edge scale: those on the baseline below the long edge.
  static std::map<int, std::vector<double>> edgeLabels(const RecordingEngine& engine, int baseline) {
    // Maps each number to the x positions where it was drawn. Rotated texts and other baselines
    // are left out, which keeps the protractor's numbers apart.
    std::map<int, std::vector<double>> labels;
    for (const auto& text : engine.texts) {
      if (text.transform.isIdentity() && text.at.y() == baseline) labels[text.text.toInt()].push_back(text.at.x());
    }
    return labels;
  }

  std::unique_ptr<RecordingDevice> device;
};

TEST_F(PaintingTest, DefaultItemScalesAndLabels) {
  CDizuvururuItem item;
  const RecordingEngine& drawn = paint(item);

  const auto labels = edgeLabels(drawn, 62 + 50);
  ASSERT_EQ(labels.size(), 14u);  // 0 to 13
  for (const auto& [value, xs] : labels) {
    ASSERT_EQ(xs.size(), 2u) << value;
    // A label starts 25 units left of its mark, on both halves of the edge: 13 stands at -1325 and
    // 1275. Zero belongs to both halves and so appears twice at -25.
    EXPECT_EQ(std::min(xs[0], xs[1]), -100 * value - 25) << value;
    EXPECT_EQ(std::max(xs[0], xs[1]), 100 * value - 25) << value;
  }
  for (const auto& text : drawn.texts) {
    if (!text.text.endsWith(kDegree)) {
      EXPECT_EQ(text.colour, QColor(0, 0, 255)) << text.text.toStdString();
    }
  }

  // Protractor: 20..160 in two rows; 90 once between them; nothing for 10 and 170.
  std::map<QString, std::vector<QPointF>> degrees;
  for (const auto& text : drawn.texts) {
    // The edge scale also has 10 to 13, which would be taken for degrees without this check. The
    // angle box drops out by itself, as a number followed by a degree sign converts to 0.
    const bool edgeLabel = text.transform.isIdentity() && text.at.y() == 62 + 50;
    if (!edgeLabel && text.text.toInt() >= 10) degrees[text.text].push_back(text.at);
  }
  EXPECT_EQ(degrees.count("10"), 0u);
  EXPECT_EQ(degrees.count("170"), 0u);
  ASSERT_EQ(degrees["90"].size(), 1u);
  for (int i = 20; i <= 160; i += 10) {
    if (i == 90) continue;
    const auto& places = degrees[QString::number(i)];
    ASSERT_EQ(places.size(), 2u) << i;
    // The inner row reads from the right end, the outer row from the left end.
    const QPointF right = places[0].x() > places[1].x() ? places[0] : places[1];
    const QPointF left = places[0].x() > places[1].x() ? places[1] : places[0];
    // Below 90 the inner row's label is the right one of the pair, above 90 the left one: 20 is
    // inner on the right and outer on the left.
    const double inner = QLineF(QPointF(0, 0), i < 90 ? right : left).length();
    const double outer = QLineF(QPointF(0, 0), i < 90 ? left : right).length();
    EXPECT_LT(inner, outer) << i;
    EXPECT_GT(inner, 412) << i;  // outside the protractor's radius
  }
}

TEST_F(PaintingTest, DefaultItemMarks) {
  CDizuvururuItem item;
  const RecordingEngine& drawn = paint(item);
  int edgeTicks = 0;
  double outermostTick = 0;
  int protractorTicks = 0;
  int sideMarks = 0;
  int fullSideMarks = 0;
  const int radius = static_cast<int>(3000 * 0.55) / 2;  // 412
  // Past the protractor come two label rows of 50 and a mark of four tick units of 6: 825 + 100 +
  // 24 = 949.
  const double outerRadius = radius + 2 * 50 + 4 * 6;
  // Lines carry no tag, so each is sorted by where it starts and how far it runs: down from the
  // long edge, outwards from the protractor's arc, or from a leg where |x| + y = 1500. Lines that
  // fit none are ignored.
  for (const QLineF& line : drawn.lines) {
    const double fromCentre = QLineF(QPointF(0, 0), line.p1()).length();
    if (line.p1().y() == 0 && line.p1().x() == line.p2().x() && (line.p2().y() == 40 || line.p2().y() == 60)) {
      ++edgeTicks;
      outermostTick = std::max(outermostTick, std::abs(line.p1().x()));
    } else if (std::abs(fromCentre - radius) < 0.5 && (std::abs(line.length() - 12) < 0.01 || std::abs(line.length() - 24) < 0.01)) {
      ++protractorTicks;
    } else if (std::abs(std::abs(line.p1().x()) + line.p1().y() - 1500) < 2 && line.p1().y() > 0) {
      ++sideMarks;
      if (std::abs(QLineF(QPointF(0, 0), line.p2()).length() - outerRadius) < 0.5) ++fullSideMarks;
    }
  }
  // Each half has 1400 / 10 + 1 = 141 ticks, and both halves draw the one at 0.
  EXPECT_EQ(edgeTicks, 2 * 141);  // every 10 units from -1400 to 1400, the middle one twice
  EXPECT_EQ(outermostTick, 1400);
  EXPECT_EQ(protractorTicks, 159);  // degrees 11 to 169
  EXPECT_EQ(sideMarks, 179);
  EXPECT_EQ(fullSideMarks, 17);  // every tenth degree reaches out to the labels
}

// The results fit |180 - blue + red|, because the needles count from opposite ends: -30 and 100
// give 180 - 100 - 30 = 50. When both point the same way, as with -90 and 90, it is 0.
TEST_F(PaintingTest, AngleBoxShowsTheAngleBetweenTheNeedlesInTheCallersColour) {
  struct Case {
    int red;
    int blue;
    const char* text;
  };
  const Case cases[] = {{-45, 90, "45"}, {-180, 180, "180"}, {0, 0, "180"}, {-90, 90, "0"}, {-30, 100, "50"}};
  for (const Case& c : cases) {
    CDizuvururuItem item;
    item.m_redNeedleAngle = c.red;
    item.m_blueNeedleAngle = c.blue;
    const RecordingEngine::Text* text = angleText(paint(item));
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(text->text, QString(c.text) + kDegree);
    EXPECT_EQ(text->colour, QColor(Qt::magenta));
    EXPECT_EQ(text->font.pointSize(), 50);
    EXPECT_EQ(text->font.weight(), 75);
    // Centred in the box (-74, 1141, 149, 71).
    EXPECT_NEAR(text->at.x() + text->width / 2, -74 + 149 / 2.0, 1.0) << c.text;
    // The text reaches from ascent above the baseline to descent below it, so its middle lies half
    // of their difference above the baseline.
    EXPECT_NEAR(text->at.y() - (text->ascent - text->descent) / 2, 1141 + 71 / 2.0, 1.0) << c.text;
  }
}

// The text is turned strictly between 90 and 270 degrees; at both limits it keeps its direction.
TEST_F(PaintingTest, AngleTextStaysUprightOnScreen) {
  struct Case {
    double rotation;
    bool turned;
  };
  const Case cases[] = {{0, false}, {90, false}, {90.6, true}, {180, true}, {269, true}, {270, false}, {359.6, false}};
  for (const Case& c : cases) {
    CDizuvururuItem item;
    item.setRotation(c.rotation);
    const RecordingEngine::Text* text = angleText(paint(item));
    ASSERT_TRUE(text) << c.rotation;
    // paint() is called directly, so the item's rotation is not in the painter's transform. A
    // negative m11 therefore comes from the half turn that the item applies to the text itself.
    EXPECT_EQ(text->transform.m11() < 0, c.turned) << c.rotation;
    // Either way the text is centred in the box.
    const QPointF middle = text->transform.map(text->transform.inverted().map(text->at) +
                                               QPointF(text->width / 2, -(text->ascent - text->descent) / 2));
    // The box centre is (0.5, 1176.5), so the tolerance of 1 covers the half units. The offset was
    // added in the text's own coordinates, since in a turned text it points the other way on the
    // device.
    EXPECT_NEAR(middle.x(), 0, 1.0) << c.rotation;
    EXPECT_NEAR(middle.y(), 1176, 1.0) << c.rotation;
  }
}

// The last label fits half the size in whole hundreds, less two: 2500 gives 12 - 2 = 10 and 30000
// gives 150 - 2 = 148.
TEST_F(PaintingTest, EdgeLabelsFollowTheSize) {
  struct Case {
    int size;
    int lastLabel;
  };
  const Case cases[] = {{2500, 10}, {3000, 13}, {30000, 148}};
  for (const Case& c : cases) {
    CDizuvururuItem item;
    item.m_size = c.size;
    const auto labels = edgeLabels(paint(item), 62 + 50);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.begin()->first, 0) << c.size;
    EXPECT_EQ(labels.rbegin()->first, c.lastLabel) << c.size;
    // Starting at 0 and ending at lastLabel, this count leaves no room for a gap.
    EXPECT_EQ(labels.size(), static_cast<size_t>(c.lastLabel + 1)) << c.size;
  }
}

TEST_F(PaintingTest, DisplayScaleShrinksTheLabelBandAndTheBoxFontOnly) {
  // Set before the item is made and painted, so both steps see the doubled scale.
  CComponent::setDpiScale(2.0);
  CDizuvururuItem item;
  const RecordingEngine& drawn = paint(item);
  const auto labels = edgeLabels(drawn, 62 + 25);
  ASSERT_EQ(labels.size(), 14u);
  // The shift to the left is 25 / 2 cut to 12, which puts label 3 at -312 and 288, the left one
  // drawn first. The marks at 300 stay where they are.
  EXPECT_EQ(labels.at(3), std::vector<double>({-300 - 12, 300 - 12}));
  for (const auto& text : drawn.texts) {
    EXPECT_EQ(text.font.pointSize(), text.text.endsWith(kDegree) ? 25 : 50) << text.text.toStdString();
  }
}

}  // namespace
