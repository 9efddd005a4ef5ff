// The slot machine window: pointer handling (press, move, release, hover) and painting.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QToolTip>
#include <cmath>

#include "randgene.h"
#include "slotgeometry.h"

namespace {
constexpr double kPi = 3.14159265359;
// The lever leans 10 degrees left of upright at rest.
constexpr int kLeverRestRotation = 350;
}  // namespace

// Maps the lever's own coordinates, with the pivot at the origin, to window coordinates. It uses
// the rest rotation and not m_nLeverAngle, so arm and hub are hit where the resting lever is
// drawn.
QTransform CRandGene::leverHitTransform() const {
  QTransform transform = getTransformMatrix();
  transform.rotate(kLeverRestRotation);
  return transform;
}

bool CRandGene::inArm(QPoint point) const {
  return QRegion(leverHitTransform().map(m_polyArm), Qt::OddEvenFill).contains(point);
}

bool CRandGene::inHub(QPoint point) const {
  return QRegion(leverHitTransform().map(m_polyHub), Qt::OddEvenFill).contains(point);
}

// Callers check the limits first: the count must stay within 1 to kMaxDrums. Both the count and
// the origin have to change before the layout calls, which derive every outline and the window
// mask from them.
void CRandGene::changeDigits(int delta) {
  m_nDigits += delta;
  // The machine grows and shrinks on its left: its right end stays.
  m_ptCenter.rx() -= delta * slotgeometry::kDrumPitch;
  adjustLeverOven();
  adjustFrameCase(false);
  repaint();
}

void CRandGene::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->pos();
  // Pressing the coin tray only arms the close; mouseReleaseEvent carries it out if the pointer is
  // still there.
  if (m_rcClose.contains(p)) {
    m_bMoving = false;
    m_bLeverGrabbed = false;
    m_bClosing = true;
    return;
  }
  m_ptPress = m_ptLast = p;
  // The arm is tested before the hub, so a point inside both grabs the lever instead of starting a
  // spin.
  if (inArm(p)) {
    m_bLeverGrabbed = true;
    event->accept();
    return;
  }
  if (inHub(p)) startSpinFromHub();
  if (m_rcIncrease.contains(p) && m_nDigits < kMaxDrums) changeDigits(+1);
  if (m_rcDecrease.contains(p) && m_nDigits > 1) changeDigits(-1);
  if (QRegion(m_polyCase, Qt::OddEvenFill).contains(p)) {
    // On the face with the drums at rest m_bMoving stays false, which leaves the movement free to
    // become a digit drag. Elsewhere on the case, or while the drums turn, the machine itself is
    // moved.
    if (!m_polyFace.containsPoint(p, Qt::OddEvenFill) || isDrumBusy()) {
      m_bMoving = true;
      m_bLeverGrabbed = false;
    }
    setCursor(Qt::SizeAllCursor);
  }
  event->accept();
}

void CRandGene::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->pos();
  if (event->buttons() == Qt::NoButton) hoverMouseEvents(p);
  if (m_bClosing) return;
  if (m_bMoving) {
    // The window stays put over the desktop; moving the machine means shifting its origin and
    // rebuilding outlines and mask around it.
    m_ptCenter += p - m_ptLast;
    if (!m_polyCase.isEmpty()) {
      adjustFrameCase(false);
      repaint();
    }
  } else if (m_bLeverGrabbed) {
    const QPoint pivot = m_ptCenter + computeRotateAxis();
    // Degrees from upright, growing to the left. A pointer level with the pivot and 30 pixels left
    // of it gives 90, so m_nLeverAngle becomes 80; the 10 subtracted is the lean at rest. Outside
    // the range the lever keeps its last angle.
    const double angle = std::atan2(double(pivot.x() - p.x()), double(pivot.y() - p.y())) * 180.0 / kPi;
    if (angle > 10 && angle < 120) {
      m_nLeverAngle = int(angle - 10);
      update();
    }
  } else if ((event->buttons() & Qt::LeftButton) &&
             (p - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
    startDrag();
  }
  m_ptLast = p;
}

void CRandGene::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->pos();
  // m_bClosing stays set through close(), because hideEvent reads it to give up the screen instead
  // of scheduling a return.
  if (m_bClosing && m_rcClose.contains(p)) {
    close();
    return;
  }
  if (!m_rcClose.contains(p)) m_bClosing = false;
  if (m_bLeverGrabbed) releaseLever();
  m_bMoving = false;
  adjustFrameCase(false);
  repaint();
  m_bLeverGrabbed = false;
}

void CRandGene::hoverMouseEvents(QPoint p) {
  QString tip;
  if (m_rcClose.contains(p)) {
    tip = tr("Close Tool");
  } else if (inHub(p)) {
    tip = tr("Click Rotate");
  } else if (inArm(p)) {
    tip = tr("Start Rotate");
  } else if (m_rcIncrease.contains(p)) {
    tip = tr("Increase Item");
  } else if (m_rcDecrease.contains(p)) {
    tip = tr("Decrease Item");
  } else if (m_polyFace.containsPoint(p, Qt::OddEvenFill)) {
    tip = tr("Drag Digit");
  }
  if (tip.isEmpty()) {
    // An empty text makes Qt hide a tip that is still showing.
    QToolTip::showText(QPoint(0, 0), QString());
    setCursor(Qt::ArrowCursor);
    return;
  }
  // showText expects screen coordinates; the window's own fit because its top left corner is
  // placed at 0, 0.
  QToolTip::showText(p, tip);
  setCursor(Qt::PointingHandCursor);
}

void CRandGene::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.eraseRect(0, 0, width(), height());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 2, Qt::SolidLine));
  painter.save();
  drawFlameCase(&painter);
  for (int i = 0; i < m_nDigits && i < kMaxDrums; ++i) {
    QTransform transform;
    const QPoint base = DrumBasePt(i);
    transform.translate(base.x(), base.y());
    // Slants the digits: over the 61 rows the bottom ends up about 18 pixels left of the top.
    transform.shear(-0.3, 0);
    painter.setTransform(transform);
    painter.drawPixmap(QPoint(10, -10), m_pmDigitBar, QRect(0, stripSection(m_nDrumPos[i]), 61, 61));
    painter.resetTransform();
  }
  painter.restore();
  painter.setTransform(getTransformMatrix());
  drawLeverOven(&painter);
}

void CRandGene::drawFlameCase(QPainter* painter) {
  painter->save();
  painter->setBrush(QColor(Qt::darkBlue).lighter(170));
  painter->drawPolygon(m_polyCase, Qt::OddEvenFill);
  painter->setBrush(Qt::lightGray);
  painter->drawPolygon(m_polyFace);
  painter->setBrush(QColor(Qt::darkBlue).lighter(190));
  painter->drawPolygon(m_polySide);
  painter->drawPixmap(m_ptClose, m_pmPockets);
  const QRect increase = m_polyIncrease.boundingRect();
  const QRect decrease = m_polyDecrease.boundingRect();
  QLinearGradient buttons(increase.topLeft(), decrease.topRight());
  buttons.setColorAt(0, Qt::darkBlue);
  buttons.setColorAt(1, Qt::darkBlue);
  // The outlines exist even at the limits, where only the click rectangles are emptied, so the
  // count decides whether a button is drawn.
  if (m_nDigits != kMaxDrums) {
    painter->fillRect(increase, Qt::yellow);
    painter->setBrush(buttons);
    painter->drawPolygon(m_polyIncrease, Qt::OddEvenFill);
  }
  if (m_nDigits != 1) {
    painter->fillRect(decrease, Qt::yellow);
    painter->setBrush(buttons);
    painter->drawPolygon(m_polyDecrease, Qt::OddEvenFill);
  }
  painter->restore();
}

void CRandGene::drawLeverOven(QPainter* painter) {
  painter->save();
  // At m_nLeverAngle 80 this is 270 degrees, which turns the upright arm to point straight left,
  // matching the angle measured in mouseMoveEvent.
  painter->rotate(kLeverRestRotation - m_nLeverAngle);
  painter->setPen(QPen(palette().windowText(), 0.5));
  QRadialGradient hub(QPointF(0, 0), 20);
  hub.setColorAt(0, Qt::lightGray);
  hub.setColorAt(0.8, Qt::darkGray);
  hub.setColorAt(0.9, Qt::white);
  hub.setColorAt(1, Qt::black);
  painter->setBrush(hub);
  painter->drawEllipse(QRect(-20, -20, 40, 40));
  QLinearGradient arm(QPointF(-7, -25), QPointF(7, -25));
  arm.setColorAt(0, Qt::lightGray);
  arm.setColorAt(0.2, QColor(150, 150, 200));
  arm.setColorAt(0.3, Qt::lightGray);
  arm.setColorAt(0.8, Qt::white);
  arm.setColorAt(1, Qt::black);
  painter->setBrush(arm);
  // Corner roundness in percent of half the side, at most 99: the bars' ends are fully curved across.
  painter->drawRoundedRect(QRectF(-7, -30, 14, 50), 99, 50, Qt::RelativeSize);
  painter->drawRoundedRect(QRectF(-7, -60, 14, 40), 99, 50, Qt::RelativeSize);
  // Drawn last to cover the tip of the bar. The gradient reaches 20 pixels but the rim is at most
  // about 10 away, so the knob's edge darkens only about halfway to black.
  QRadialGradient knob(QPointF(0, -54), 20);
  knob.setColorAt(0, m_clrKnob);
  knob.setColorAt(1, Qt::black);
  painter->setBrush(knob);
  painter->drawEllipse(QRect(-10, -60, 20, 16));
  painter->restore();
}
