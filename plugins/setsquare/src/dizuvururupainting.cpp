// The set square's own drawing: triangle, edge scale, protractor, parallel scale, side marks and
// the box with the angle between the needles. The handles paint the needles themselves.
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <cmath>

#include "dizuvururuitem.h"
#include "velliqor/component.h"

namespace {
const QColor kScaleBlue(0, 0, 255);
constexpr double kPi = 3.141592653589793;

double sinDegrees(double degrees) { return std::sin(degrees * kPi / 180.0); }

// The angle between two lines, 0..180 degrees (0 when either has no length).
double angleBetween(const QLineF& a, const QLineF& b) {
  if (a.isNull() || b.isNull()) return 0;
  const double cosine = (a.dx() * b.dx() + a.dy() * b.dy()) / (a.length() * b.length());
  // Rounding can carry the quotient just past 1, where acos would return NaN.
  if (cosine < -1.0 || cosine > 1.0) return 0;
  return std::acos(cosine) * 180.0 / kPi;
}

QPoint truncated(double x, double y) { return QPoint(static_cast<int>(x), static_cast<int>(y)); }
}  // namespace

int CDizuvururuItem::labelHeight() const { return static_cast<int>(50 / CComponent::dpiScale()); }

void CDizuvururuItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  const double dpi = CComponent::dpiScale();
  painter->save();
  painter->setLayoutDirection(Qt::LeftToRight);
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setFont(QFont(QStringLiteral("Arial"), 50));
  // The border comes first because its translucent fill would tint marks drawn before it.
  drawBorder(*painter);
  QPen scalePen = painter->pen();
  scalePen.setColor(kScaleBlue);
  painter->setPen(scalePen);
  drawHorizontalRuler(*painter);
  drawProtractor(*painter);
  drawLinesInsideProtractor(*painter);
  drawAngLinesOnSides(*painter);
  painter->restore();

  int turn = static_cast<int>(std::floor(screenTurnAngle(*this) + 0.5));
  if (turn == 360) turn = 0;
  const int h = m_size / 2;

  painter->save();
  const QRect box(-75, h - 360, 150, 72);
  painter->setPen(QPen(QBrush(Qt::black), 8.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->drawRect(box);
  // Filling after drawing hides the inner half of the 8-unit border and leaves 4 units outside the
  // box.
  painter->fillRect(box, Qt::white);
  painter->restore();

  // The angle between the needles; the text keeps the colour of the pen the caller set.
  const double between = std::abs(static_cast<double>(m_blueNeedleAngle - m_redNeedleAngle - 180));
  painter->save();
  QFont boxFont(QStringLiteral("Arial"), static_cast<int>(50 / dpi));
  boxFont.setWeight(75);
  painter->setFont(boxFont);
  QRect textRect(-74, h - 359, 149, 71);
  if (turn >= 91 && turn <= 269) {
    // Upside down on screen: turn the text with the painter so that it reads upright.
    painter->rotate(180);
    // The half turn negates both coordinates, so this rectangle lands on the same spot: with h =
    // 1500, y from -1212 to -1141 becomes 1141 to 1212.
    textRect = QRect(-75, 288 - h, 149, 71);
  }
  // The blue angle is stored opposite to the drawn needle, hence the 180 taken off above: the
  // starting angles 90 and -45 give 90 + 45 - 180 = -45, shown as 45.
  painter->drawText(textRect, Qt::AlignCenter, QStringLiteral("%1").arg(between) + QChar(0xB0));
  painter->restore();

  // Runs after the last restore, so the base class gets the painter as the caller handed it over.
  CAbstractToolItem::paint(painter, option, widget);
}

void CDizuvururuItem::drawBorder(QPainter& painter) {
  const int h = m_size / 2;
  painter.setPen(QPen(kScaleBlue, 2));
  painter.setBrush(QBrush(QColor(188, 188, 188, 100), Qt::SolidPattern));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.drawPolygon(QPolygon({QPoint(-h, 0), QPoint(0, h), QPoint(h, 0)}), Qt::OddEvenFill);
}

void CDizuvururuItem::drawHorizontalRuler(QPainter& painter) {
  painter.setPen(QPen(kScaleBlue, 2));
  const int h = m_size / 2;
  if (h <= 0) return;
  const int fh = labelHeight();
  int label = 0;
  int labelPos = 0;
  for (int x = 0; x < h; x += 10) {
    const int tick = x % 50 == 0 ? 60 : 40;
    if (x > h - 100) continue;  // the last 100 units at each end stay free
    // Labels trail the ticks by one step: x = 100 writes 0 at the origin, x = 200 writes 1 at 100
    // on both sides. With h = 1500 the ticks end at 1400 and the last number is 13, at 1300.
    if (x >= 1 && x % 100 == 0) {
      const int baseline = tick + fh + 2;
      painter.drawText(QPoint(-labelPos - fh / 2, baseline), QString::number(label));
      painter.drawText(QPoint(labelPos - fh / 2, baseline), QString::number(label));
      ++label;
      labelPos += 100;
    }
    painter.drawLine(QPoint(x, 0), QPoint(x, tick));
    painter.drawLine(QPoint(-x, 0), QPoint(-x, tick));
  }
}

void CDizuvururuItem::drawProtractor(QPainter& painter) {
  const int fh = labelHeight();
  const int m = m_tickUnit;
  const int bigR = static_cast<int>(m_size * 0.55);
  const int r = bigR / 2;
  painter.save();
  // From here the negative x axis points right along the edge, and each further degree swings it
  // clockwise through the triangle, so i counts from the right end to the left.
  painter.rotate(-180);
  // Angular height of the label band at the protractor's radius: no ticks inside it.
  const int bandAngle = static_cast<int>(angleBetween(QLineF(0, 0, r, 0), QLineF(0, 0, r, fh + 2 * m)));
  // At size 3000 and dpi scale 1 the radius is 825 and the band 62 high, about 4 degrees; the
  // later limit of 11 to 169 is then the narrower one for ticks.
  for (int i = 0; i <= 180; ++i) {
    if (bandAngle < i && i < 180 - bandAngle) {
      const int tick = i % 5 == 0 ? 4 * m : 2 * m;
      if (i % 10 == 0 && i >= 20 && i <= 160) {
        painter.save();
        // Points the y axis outward along the current ray, so the text stands across it.
        painter.rotate(90);
        const QPointF p = setAngleToLine(QLineF(0, 0, r, 2 * m), -90);
        const int x = static_cast<int>(p.x() - fh / 2.0);
        const double labelTick = 4 * m;
        if (i != 90) {
          painter.drawText(QPoint(x, static_cast<int>(labelTick + p.y() + fh + 2)), QString::number(i));
          painter.drawText(QPoint(x, static_cast<int>(labelTick + p.y() + 2 * fh + 4)), QString::number(180 - i));
        } else {
          painter.drawText(QPoint(x, static_cast<int>(labelTick + p.y() + 1.5 * fh + 2)), QString::number(90));
        }
        painter.restore();
      }
      if (i >= 11 && i <= 169) painter.drawLine(QPoint(-bigR / 2, 0), QPoint(-r - tick, 0));
    }
    // Must run for skipped degrees too, or later marks would stand at wrong angles.
    painter.rotate(1);
  }
  painter.restore();
}

void CDizuvururuItem::drawLinesInsideProtractor(QPainter& painter) {
  const int fh = labelHeight();
  const int m = m_tickUnit;
  const int bigR = static_cast<int>(m_size * 0.55);
  const int r = bigR / 2;
  painter.save();
  // The two vertical scales stand where the circle is 36 degrees either side of the ray towards
  // the right angle.
  const QPointF p1 = setAngleToLine(QLineF(0, 0, 0, r), -126);
  const QPointF p2 = setAngleToLine(QLineF(0, 0, 0, r), -54);
  if (p1.y() > 0) {
    const double dash = static_cast<int>(20 / sinDegrees(45));
    // The squared radius, reached through bigR = 2r: at size 3000, 1650 * 825 / 2 equals 825 *
    // 825.
    const int q = bigR * r / 2;
    const int top = fh + 2 * m;
    for (int y = 0; y < p1.y(); y += 10) {
      int tick = m + m / 2;
      if (y % 50 == 0) tick += m;
      if (y % 50 == 0 && y >= top) {
        // Each pass sets one dash on a 45-degree ray, with one end at height y on that side;
        // setLength moves only the other end, 28 units back towards the origin.
        for (const int side : {1, -1}) {
          QLineF towardsOrigin(QPointF(side * y, y), QPointF(0, 0));
          towardsOrigin.setLength(dash);
          painter.drawLine(QLineF(towardsOrigin.p2(), towardsOrigin.p1()));
        }
        if (y > 200) {
          const int lineY = y - 50;
          painter.drawLine(truncated(p1.x() + 4 * tick, lineY), QPoint(-m, lineY));
          painter.drawLine(truncated(p2.x() - 4 * tick, lineY), QPoint(m, lineY));
          if (y < p1.y() - 4) {
            // Half the chord at y, though the line is drawn 50 units nearer the edge, where the
            // circle is wider, so it ends inside: at size 3000 and dpi scale 1, y = 250 reaches x
            // = 779 of about 800.
            const double halfWidth = std::sqrt(std::max(0.0, static_cast<double>(q) - double(y) * y));
            const int w = static_cast<int>(halfWidth - p2.x() - m);
            painter.drawLine(truncated(p2.x() + m, lineY), truncated(p2.x() + w, lineY));
            painter.drawLine(truncated(p1.x() - m, lineY), truncated(p1.x() - w, lineY));
          }
        }
      }
      if (y % 100 == 0 && y > 100) {
        const int baseline = y + 50 - fh / 2;
        painter.drawText(truncated(p1.x() + tick + m / 2, baseline), QString::number(y / 100));
        painter.drawText(truncated(p2.x() - tick - m - 0.75 * fh, baseline), QString::number(y / 100));
      }
      if (y >= top) {
        painter.drawLine(truncated(p1.x(), y), truncated(p1.x() + tick, y));
        painter.drawLine(truncated(p2.x(), y), truncated(p2.x() - tick, y));
      }
      if (y % 100 == 0 && y >= top) painter.drawLine(QPoint(0, y + 2 * m - 50), QPoint(0, y - 2 * m + 50));
    }
  }
  painter.restore();
}

void CDizuvururuItem::drawAngLinesOnSides(QPainter& painter) {
  const int fh = labelHeight();
  const int m = m_tickUnit;
  const int h = m_size / 2;
  const int r = static_cast<int>(m_size * 0.55) / 2;
  const double outer = r + 2 * fh + 4 * m;
  for (int i = 1; i <= 179; ++i) {
    const double tick = i % 5 == 0 ? 3 * m : 2 * m;
    const QPointF outerPoint = setAngleToLine(QLineF(0, 0, outer, 0), -i);
    // Distance from the origin to the short side along the ray (law of sines).
    const int k = i <= 89 ? i : 180 - i;
    // k mirrors one half onto the other, and 135 - k is the triangle's remaining angle. For h =
    // 1500, k = 90 gives 1500, the right-angled corner, and k = 45 gives 1060, the nearest point
    // of the side.
    const int toSide = static_cast<int>(h / sinDegrees(135 - k) * std::sin(kPi / 4));
    const QPointF sidePoint = setAngleToLine(QLineF(0, 0, toSide, 0), -i);
    QLineF mark(sidePoint, outerPoint);
    // Every tenth degree keeps the full line to the outer radius; the others are cut to a short
    // tick that still starts on the side, since setLength holds the first point.
    if (i % 10 != 0) mark.setLength(tick);
    painter.drawLine(mark);
  }
}
