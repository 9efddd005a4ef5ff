/*
 * Places and paints the set square's handles. updatePosition turns the item's rectangle, or its
 * size and needle angles, into shapes in item coordinates, and paint draws what was stored there.
 * After a change of size or angle updatePosition therefore has to run again before painting.
 * Inside these classes m_size is the handle's own size, while m_item->m_size is the length of the
 * ruler edge. Red and blue, left and right share a base class that tells them apart by a flag.
 */
#include "handles.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

#include "dizuvururuitem.h"
#include "geohelper.h"
#include "velliqor/velliqor.h"

namespace dizuvururu {
namespace {

constexpr double kDrawingAreaSize = 10;
constexpr double kDrawingNeedleSize = 120;
constexpr double kRulerLengthSize = 100;
// Half the knob's side; knobs use it instead of the size given to their constructor.
constexpr int kKnobHalf = 60;

// Takes over the cursor that loadCursor allocates; stays empty when the image cannot be loaded.
std::unique_ptr<QCursor> loadPenCursor() {
  return std::unique_ptr<QCursor>(
      CGeoHelper::loadCursor(CVelliqor::getResourceFilePath(QStringLiteral("cursors/quillmark_cursor")), QPoint(1, 30)));
}

// An empty pointer gives Qt's default arrow, so a missing image never leaves a handle without a
// cursor.
QCursor cursorOrArrow(const std::unique_ptr<QCursor>& cursor) { return cursor ? *cursor : QCursor(); }

// Width 0 makes a Qt cosmetic pen, one pixel wide at any zoom.
QPen handlePen(const QColor& colour, qreal width, Qt::PenStyle style = Qt::SolidLine) {
  return QPen(QBrush(colour), width, style, Qt::RoundCap, Qt::RoundJoin);
}

const QColor kRedHandle("#4e0014");
const QColor kBlueHandle("#4e0015");
const QColor kStripGrey(188, 188, 188);

}  // namespace

// ---- ruler strip ----

CToolItemHandleDrawingArea::CToolItemHandleDrawingArea(CDizuvururuItem* item, StatePtr state)
    : CToolItemHandle(kDrawingAreaSize, std::move(state)), m_item(item), m_cursor(loadPenCursor()) {}

CToolItemHandleDrawingArea::CToolItemHandleDrawingArea(CDizuvururuItem* item)
    : CToolItemHandleDrawingArea(item, StatePtr()) {}

QCursor CToolItemHandleDrawingArea::getCursor() const { return cursorOrArrow(m_cursor); }

void CToolItemHandleDrawingArea::updatePosition(const QRectF& r) {
  // The rectangle's top is the strip's top, so at size 3000 this covers y from -60 to 0 over the
  // full width.
  m_rect = QRectF(r.x(), r.y(), r.width(), CDizuvururuItem::kRulerStripHeight);
}

void CToolItemHandleDrawingArea::paint(QPainter* painter) {
  QColor fill = kStripGrey;
  fill.setAlpha(50);
  painter->setBrush(QBrush(fill, Qt::SolidPattern));
  painter->setPen(handlePen(fill, 0));
  painter->drawRects(&m_rect, 1);
}

// ---- needle strips ----

CToolItemHandleDrawingNeedle::CToolItemHandleDrawingNeedle(CDizuvururuItem* item, StatePtr state, bool red)
    : CToolItemHandle(kDrawingNeedleSize, std::move(state)), m_item(item), red_(red), m_cursor(loadPenCursor()) {}

QCursor CToolItemHandleDrawingNeedle::getCursor() const { return cursorOrArrow(m_cursor); }

void CToolItemHandleDrawingNeedle::updatePosition(const QRectF&) {
  if (!m_item) return;
  QTransform turn;  // turns the +y axis onto the needle
  // The blue angle is stored pointing away from the drawn needle. The starting values show it: red
  // -45 turns by 315, which sends the needle down to the right at -45; blue 90 turns by 0, which
  // leaves it straight down, at -90.
  turn.rotate(red_ ? 270 - m_item->m_redNeedleAngle : 90 - m_item->m_blueNeedleAngle);
  const int length = static_cast<int>((m_item->m_size / 2) * 0.55);
  const QRect strip(static_cast<int>(-0.5 * m_size), 0, static_cast<int>(m_size), length);
  // mapRect gives the upright box around the turned strip; the polygon keeps the true outline for
  // painting.
  m_rect = QRectF(turn.mapRect(strip));
  m_polygon = turn.mapToPolygon(strip);
  // Points are appended below, so those of the previous update must go first.
  m_needleLine.clear();
  m_needleLine << QPoint(0, 0) << QPoint(0, length);
  m_needleLine = turn.map(m_needleLine);
}

void CToolItemHandleDrawingNeedle::paint(QPainter* painter) {
  painter->save();
  QColor fill = kStripGrey;
  fill.setAlpha(100);
  painter->setBrush(QBrush(fill, Qt::SolidPattern));
  QPen outline = handlePen(red_ ? kRedHandle : kBlueHandle, 0);
  outline.setWidth(1);
  painter->setPen(outline);
  painter->drawPolygon(m_polygon, Qt::OddEvenFill);
  painter->setPen(handlePen(Qt::blue, 0, Qt::DotLine));
  // Two points enclose no area, so the brush leaves no trace and only the dotted line shows.
  painter->drawPolygon(m_needleLine);
  painter->restore();
}

CToolItemHandleDrawingRed::CToolItemHandleDrawingRed(CDizuvururuItem* item, StatePtr state)
    : CToolItemHandleDrawingNeedle(item, std::move(state), true) {}
CToolItemHandleDrawingRed::CToolItemHandleDrawingRed(CDizuvururuItem* item) : CToolItemHandleDrawingRed(item, StatePtr()) {}

CToolItemHandleDrawingBlue::CToolItemHandleDrawingBlue(CDizuvururuItem* item, StatePtr state)
    : CToolItemHandleDrawingNeedle(item, std::move(state), false) {}
CToolItemHandleDrawingBlue::CToolItemHandleDrawingBlue(CDizuvururuItem* item)
    : CToolItemHandleDrawingBlue(item, StatePtr()) {}

// ---- move handle ----

CToolItemHandleCoverCenter::CToolItemHandleCoverCenter(CDizuvururuItem* item, double size, StatePtr state)
    : CToolItemHandle(size, std::move(state)), m_item(item) {}
CToolItemHandleCoverCenter::CToolItemHandleCoverCenter(CDizuvururuItem* item, double size)
    : CToolItemHandleCoverCenter(item, size, StatePtr()) {}

void CToolItemHandleCoverCenter::updatePosition(const QRectF&) {
  // Centred on the pivot whatever the item's rectangle: size 120 gives -60 to 60 both ways.
  const int corner = static_cast<int>(-0.5 * m_size);
  const int side = static_cast<int>(m_size);
  m_rect = QRectF(corner, corner, side, side);
}

void CToolItemHandleCoverCenter::paint(QPainter* painter) {
  painter->save();
  QPen pen = handlePen(kBlueHandle, 1);
  painter->setPen(pen);
  painter->drawEllipse(m_rect);
  painter->restore();
}

// ---- resize strips ----

CToolItemHandleRulerLength::CToolItemHandleRulerLength(CDizuvururuItem* item, double size, StatePtr state, bool left)
    : CToolItemHandle(size, std::move(state)), m_item(item), left_(left) {}

void CToolItemHandleRulerLength::updatePosition(const QRectF& r) {
  // The height difference is squared in single precision.
  const float rise = static_cast<float>(r.height() - 480);
  // At size 3000 the rise is 1560 - 480 = 1080 and the strip about 1848 long, shorter than the
  // side's 2121.
  const double length = std::sqrt(r.width() * r.width() * 0.25 + static_cast<double>(rise * rise));
  const QRectF strip(0, 0, 0.5 * m_size, length);
  QTransform place;
  // QTransform applies the later call first: the strip is turned about its own corner and then
  // moved. At size 3000 the left one starts at (-1440, 50) and runs down to the right, the right
  // one at (1400, 20) and runs down to the left.
  if (left_) {
    place.translate(-0.5 * r.width() + 0.6 * m_size, 0.5 * m_size);
    place.rotate(-45);
  } else {
    place.translate(0.5 * r.width() - m_size, m_size / 5.0);
    place.rotate(45);
  }
  m_rect = place.mapRect(strip);
  m_polygon = place.map(QPolygonF(strip)).toPolygon();
  m_polygon.resize(4);  // the four corners, without the closing repetition
}

void CToolItemHandleRulerLength::paint(QPainter* painter) {
  QColor fill(Qt::yellow);
  fill.setAlpha(50);
  painter->setBrush(QBrush(fill, Qt::SolidPattern));
  painter->setPen(handlePen(Qt::black, 0));
  painter->drawPolygon(m_polygon, Qt::OddEvenFill);
}

QList<Qt::CursorShape> CToolItemHandleRulerLength::constructCursorsList() const {
  static const Qt::CursorShape base[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                          Qt::SizeHorCursor};
  const double turn = m_item ? screenTurnAngle(*m_item) : 0;
  // Half a sector is added so that each 45-degree sector is centred on its direction: a turn of 0
  // gives 23 and k = 0, 30 gives 53 and k = 1. The remainder by 4 works because a resize cursor
  // looks the same after half a turn.
  const int n = qRound(turn + 22.5);
  const int k = (n / 45) % 4;
  QList<Qt::CursorShape> list;
  for (int i = 0; i < 4; ++i) list.append(base[(k + i) % 4]);
  return list;
}

CToolItemHandleRulerLengthLeft::CToolItemHandleRulerLengthLeft(CDizuvururuItem* item, StatePtr state)
    : CToolItemHandleRulerLength(item, kRulerLengthSize, std::move(state), true) {}
CToolItemHandleRulerLengthLeft::CToolItemHandleRulerLengthLeft(CDizuvururuItem* item)
    : CToolItemHandleRulerLengthLeft(item, StatePtr()) {}

CToolItemHandleRulerLengthRight::CToolItemHandleRulerLengthRight(CDizuvururuItem* item, StatePtr state)
    : CToolItemHandleRulerLength(item, kRulerLengthSize, std::move(state), false) {}
CToolItemHandleRulerLengthRight::CToolItemHandleRulerLengthRight(CDizuvururuItem* item)
    : CToolItemHandleRulerLengthRight(item, StatePtr()) {}

// ---- needle knobs ----

CToolItemHandleNeedle::CToolItemHandleNeedle(CDizuvururuItem* item, double size, StatePtr state, bool red)
    : CToolItemHandle(size, std::move(state)), m_item(item), red_(red) {}

void CToolItemHandleNeedle::updatePosition(const QRectF&) {
  if (!m_item) return;
  QTransform turn;
  QPointF onNeedle;
  if (red_) {
    turn.rotate(90 - m_item->m_redNeedleAngle);
    onNeedle = QPointF(0, -(m_item->m_size / 5));
  } else {
    turn.rotate(270 - m_item->m_blueNeedleAngle);
    onNeedle = QPointF(0, -(m_item->m_size / 7));
  }
  // At size 3000 red sits 600 units out and blue 428, so the 120-unit knobs stay apart even when
  // the needles coincide; the starting angles put them near (424, 424) and (0, 428).
  const QPointF centre = turn.map(onNeedle);
  m_rect = QRectF(centre.x() - kKnobHalf, centre.y() - kKnobHalf, 2 * kKnobHalf, 2 * kKnobHalf);
}

void CToolItemHandleNeedle::paint(QPainter* painter) {
  painter->save();
  const QColor colour = red_ ? kRedHandle : kBlueHandle;
  painter->setBrush(QBrush(colour, Qt::SolidPattern));
  painter->setPen(handlePen(colour, 1));
  painter->drawEllipse(m_rect);
  painter->restore();
}

CToolItemHandleNeedleRed::CToolItemHandleNeedleRed(CDizuvururuItem* item, double size, StatePtr state)
    : CToolItemHandleNeedle(item, size, std::move(state), true) {}
CToolItemHandleNeedleRed::CToolItemHandleNeedleRed(CDizuvururuItem* item, double size)
    : CToolItemHandleNeedleRed(item, size, StatePtr()) {}

CToolItemHandleNeedleBlue::CToolItemHandleNeedleBlue(CDizuvururuItem* item, double size, StatePtr state)
    : CToolItemHandleNeedle(item, size, std::move(state), false) {}
CToolItemHandleNeedleBlue::CToolItemHandleNeedleBlue(CDizuvururuItem* item, double size)
    : CToolItemHandleNeedleBlue(item, size, StatePtr()) {}

// ---- rotate and close ----

CDizuvururuHandleRotate::CDizuvururuHandleRotate(CDizuvururuItem* item, double size, StatePtr state)
    : CToolItemHandleRotate(size, std::move(state)), m_item(item) {}
CDizuvururuHandleRotate::CDizuvururuHandleRotate(CDizuvururuItem* item, double size)
    : CDizuvururuHandleRotate(item, size, StatePtr()) {}

void CDizuvururuHandleRotate::updatePosition(const QRectF& r) {
  // Measured up from the lower corner: at size 3000 it takes y 1260 to 1310, between the angle box
  // and the close handle.
  m_rect = QRectF(-0.5 * m_size, r.y() + r.height() - 240, m_size, m_size);
}

CToolItemHandleClose::CToolItemHandleClose(CDizuvururuItem* item, double size, StatePtr state)
    : CToolItemHandle(size, std::move(state)), m_item(item) {}
CToolItemHandleClose::CToolItemHandleClose(CDizuvururuItem* item, double size)
    : CToolItemHandleClose(item, size, StatePtr()) {}

void CToolItemHandleClose::updatePosition(const QRectF& r) {
  // Takes y 1380 to 1430 at size 3000, near the right-angled corner at 1500 and clear of the
  // rotate handle.
  m_rect = QRectF(-0.5 * m_size, r.y() + r.height() - 120, m_size, m_size);
}

void CToolItemHandleClose::paint(QPainter* painter) {
  painter->setPen(handlePen(Qt::red, 15.0));
  const QRectF& b = m_rect;
  painter->drawLine(QPointF(b.x(), b.y()), QPointF(b.x() + b.width(), b.y() + b.height()));
  painter->drawLine(QPointF(b.x() + b.width(), b.y()), QPointF(b.x(), b.y() + b.height()));
}

}  // namespace dizuvururu
