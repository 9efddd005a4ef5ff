/*
 * Carries out the drags that close the set square, resize it and turn its needles. Resizing and
 * turning record a starting value in start; perform then works out the new value from it and the
 * whole movement since the press, so rounding does not build up over a drag. The result is
 * clamped, written into the item's own fields and followed by updateItem. Closing acts only on the
 * release, through the accessory manager.
 */
#include "statesadjusting.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <algorithm>
#include <iostream>

#include "dizuvururuitem.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"

namespace dizuvururu {

void CToolItemStateClosing::end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (!item || !event) return;
  const QPointF p = item->mapFromScene(event->scenePos());
  CSceneAccessoryManager* manager = CVelliqor::getSceneAccessoryManager();
  // Releasing outside the handle just ends the drag, so a press can be taken back.
  if (manager && m_polygon.containsPoint(p, Qt::OddEvenFill)) {
    CToolItemState::end(item, event);
    // Nothing may touch the state or the item after this.
    manager->deactivateAccessory(item->getID());
    return;
  }
  CToolItemState::end(item, event);
}

void CToolItemStateChangingSize::start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  m_pressPoint = square->mapFromScene(event->scenePos());
  m_sizeAtPress = square->m_size;
}

void CToolItemStateChangingSize::perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  const QRectF before = square->sceneBoundingRect();
  const QPointF p = square->mapFromScene(event->scenePos());
  // Both ends move by twice the travel, which makes 4 for the whole edge: from size 3000, dragging
  // the right handle 100 to the right gives 3400, and the ends go from 1500 to 1700 on either side
  // of the pivot.
  const double wanted = m_sizeAtPress + direction_ * (p.x() - m_pressPoint.x()) * 4.0;
  const int size = static_cast<int>(std::clamp(wanted, double(CDizuvururuItem::kMinSize), double(CDizuvururuItem::kMaxSize)));
  square->m_size = size;
  square->updateItem();
  // A shrinking item leaves area behind that must be repainted.
  if (QGraphicsScene* scene = square->scene()) scene->update(before);
}

void CToolItemStateChangingNeedle::start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  m_startAngle = red_ ? square->m_redNeedleAngle : square->m_blueNeedleAngle;
}

void CToolItemStateChangingNeedle::perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  const QPointF pivot = square->mapToScene(QPointF(0, 0));
  const QLineF toPointer(pivot, event->scenePos());
  const QLineF toPress(pivot, event->buttonDownScenePos(Qt::LeftButton));
  // angleTo counts counterclockwise from 0 up to 360: a pointer 30 degrees clockwise of the press
  // gives 30 and a change of -30, one 30 degrees counterclockwise gives 330 and a change of 30.
  const double t = toPointer.angleTo(toPress);
  // Positive when the pointer turned counterclockwise about the pivot since the press.
  const double change = t < 180 ? -t : 360 - t;
  int& angle = red_ ? square->m_redNeedleAngle : square->m_blueNeedleAngle;
  std::cout << (red_ ? "needle red angle: " : "needle blue angle: ") << angle << ", change: " << change << std::endl;

  // Passing the direction opposite to the press must not make the needle jump to its other end.
  if ((m_lastChange < -90 && change > 90) || (m_lastChange > 90 && change < -90)) return;
  m_lastChange = static_cast<int>(change);
  const int wanted = static_cast<int>(m_startAngle + change);
  angle = red_ ? std::clamp(wanted, -180, 0) : std::clamp(wanted, 0, 180);
  square->updateItem();
}

}  // namespace dizuvururu
