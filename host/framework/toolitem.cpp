/*
 * Gives tool items handles that the mouse can drag, and the states that turn such a drag into
 * moving or rotating. A press picks the handle under the pointer and starts its state, moves go to
 * the state's perform, and the release goes to its end. initializeHandles fills the handle list
 * and has to run before an item is used. Handles are placed in item coordinates from boundingRect,
 * through updateItem.
 */
#include "velliqor/toolitem.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

// ---- states ----

CToolItemState::CToolItemState() = default;
CToolItemState::~CToolItemState() = default;
void CToolItemState::start(CAbstractToolItem*, QGraphicsSceneMouseEvent*) {}
void CToolItemState::perform(CAbstractToolItem*, QGraphicsSceneMouseEvent*) {}
void CToolItemState::end(CAbstractToolItem*, QGraphicsSceneMouseEvent*) {}

void CToolItemStateMoving::start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (!item || !event) return;
  // Both start values are kept so that every move is worked out from the beginning of the drag and
  // not from the previous step; an adjusted position therefore does not add up to a drift.
  pressScene_ = event->scenePos();
  itemStart_ = item->pos();
}

void CToolItemStateMoving::perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (!item || !event) return;
  // An item at (10, 10), pressed at (100, 100) and dragged to (130, 90), is proposed (40, 0).
  // adjustToolPosition has the last word on where it goes.
  item->setPos(item->adjustToolPosition(itemStart_ + (event->scenePos() - pressScene_)));
}

void CToolItemStateRotating::start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (!item || !event) return;
  // The pointer's direction as seen from the item's own origin, which stays in place while the
  // item turns about it.
  startAngle_ = QLineF(item->mapToScene(QPointF(0, 0)), event->scenePos()).angle();
  startRotation_ = item->rotation();
}

void CToolItemStateRotating::perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (!item || !event) return;
  const QLineF line(item->mapToScene(QPointF(0, 0)), event->scenePos());
  // A pointer exactly on the origin has no direction, so the rotation stays as it was.
  if (line.length() == 0) return;
  // Line angles grow counterclockwise on screen, item rotations clockwise.
  item->setRotation(startRotation_ - (line.angle() - startAngle_));
}

// ---- handles ----

CToolItemHandle::CToolItemHandle(double size, boost::shared_ptr<CToolItemState> state)
    : m_size(size), m_state(std::move(state)) {}

CToolItemHandle::~CToolItemHandle() = default;

QPolygonF CToolItemHandle::getHanldePolygon() const { return QPolygonF(m_rect); }

void CToolItemHandle::paint(QPainter* painter) {
  painter->save();
  // A pen of width 0 is cosmetic: the outline stays one pixel wide at any zoom.
  painter->setPen(QPen(QColor(40, 40, 40), 0));
  painter->setBrush(QColor(255, 255, 255, 160));
  painter->drawRect(m_rect);
  painter->restore();
}

CToolItemHandleRotate::CToolItemHandleRotate(double size, boost::shared_ptr<CToolItemState> state)
    : CToolItemHandle(size, std::move(state)) {}

QCursor CToolItemHandleRotate::getCursor() const {
  // A round arrow drawn once.
  static const QCursor cursor = [] {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock: the arc
    // starts at 30 degrees, spans 300 and leaves a gap of 60 on the right.
    painter.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(18, 2), QPointF(22, 9), QPointF(14, 9)}));
    return QCursor(picture, 12, 12);
  }();
  return cursor;
}

void CToolItemHandleRotate::updatePosition(const QRectF& itemRect) {
  // Centred above the item, half a size clear of its top edge: with a size of 20 and the top at 0,
  // the circle reaches from -30 to -10.
  m_rect = QRectF(itemRect.center().x() - m_size / 2, itemRect.top() - m_size * 1.5, m_size, m_size);
}

void CToolItemHandleRotate::paint(QPainter* painter) {
  painter->save();
  painter->setPen(QPen(QColor(40, 40, 40), 0));
  painter->setBrush(QColor(120, 200, 120, 180));
  painter->drawEllipse(m_rect);
  painter->restore();
}

// ---- item ----

CAbstractToolItem::CAbstractToolItem(QGraphicsItem* parent) : QGraphicsItem(parent) {
  setAcceptHoverEvents(true);
  setAcceptedMouseButtons(Qt::LeftButton);
}

CAbstractToolItem::~CAbstractToolItem() = default;

int CAbstractToolItem::getMaxNumberOfAllowedTools() const { return 1; }
QCursor CAbstractToolItem::getNormalCursor() const { return QCursor(Qt::ArrowCursor); }
// The base has no handles, so a press on an item that does not fill this list is ignored.
void CAbstractToolItem::setupHandles(QVector<boost::shared_ptr<CToolItemHandle>>& handles) { handles.clear(); }
QPointF CAbstractToolItem::adjustToolPosition(const QPointF& proposed) { return proposed; }

void CAbstractToolItem::initializeHandles() {
  setupHandles(handles_);
  updateItem();
}

void CAbstractToolItem::updateItem() {
  prepareGeometryChange();
  const QRectF rect = boundingRect();
  // Handles take their place from the boundingRect of this moment, so updateItem has to be called
  // again whenever the item's size changes.
  for (const auto& handle : handles_) handle->updatePosition(rect);
  update();
}

void CAbstractToolItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  for (const auto& handle : handles_) {
    painter->save();
    handle->paint(painter);
    painter->restore();
  }
}

boost::shared_ptr<CToolItemHandle> CAbstractToolItem::handlePointerAt(const QPointF& itemPoint) const {
  // Searched from the back because paint draws from the front: where handles overlap, the one
  // drawn last, on top, is hit.
  for (auto it = handles_.crbegin(); it != handles_.crend(); ++it) {
    if ((*it)->getHanldePolygon().containsPoint(itemPoint, Qt::OddEvenFill)) return *it;
  }
  return boost::shared_ptr<CToolItemHandle>();
}

CToolItemHandle* CAbstractToolItem::handleAt(const QPointF& itemPoint) const { return handlePointerAt(itemPoint).get(); }

void CAbstractToolItem::updateCursor(const QPointF& itemPoint) {
  CToolItemHandle* handle = handleAt(itemPoint);
  setCursor(handle ? handle->getCursor() : getNormalCursor());
}

void CAbstractToolItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event) { updateCursor(event->pos()); }

void CAbstractToolItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  // During a drag the pressed handle's cursor stays, even when the pointer leaves the handle.
  if (!activeHandle_) updateCursor(event->pos());
}

void CAbstractToolItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  activeHandle_ = handlePointerAt(event->pos());
  if (!activeHandle_ || !activeHandle_->getState()) {
    activeHandle_.reset();
    // An ignored press goes on to whatever lies below, and this item then gets no moves or release
    // for it.
    event->ignore();
    return;
  }
  event->accept();
  setCursor(activeHandle_->getCursor());
  // The state gets the handle's outline first, so that start can already use it.
  activeHandle_->getState()->setPolygon(activeHandle_->getHanldePolygon());
  activeHandle_->getState()->start(this, event);
}

void CAbstractToolItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (!activeHandle_) return;
  // The local copy keeps the handle and its state alive until perform returns, even if
  // activeHandle_ is reset meanwhile.
  const boost::shared_ptr<CToolItemHandle> handle = activeHandle_;
  handle->getState()->perform(this, event);
}

void CAbstractToolItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (!activeHandle_) return;
  // The state may end the item's life on the board (closing); the accessory manager then keeps
  // the item until this event is over, and nothing here runs after end.
  const boost::shared_ptr<CToolItemHandle> handle = std::move(activeHandle_);
  activeHandle_.reset();
  handle->getState()->end(this, event);
}
