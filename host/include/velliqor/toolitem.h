#pragma once
// Scene accessories' items: an item with interaction handles; the handle under the pointer shows
// its cursor and runs its state (start on press, perform on each move, end on release).
#include <QCursor>
#include <QGraphicsItem>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <boost/shared_ptr.hpp>

class CAbstractToolItem;
class QGraphicsSceneMouseEvent;

class CToolItemState {
public:
  CToolItemState();
  virtual ~CToolItemState();
  virtual void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event);
  virtual void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event);
  virtual void end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event);

  // Hit area (item coordinates) of the handle that runs the state; the host sets it on press.
  QPolygonF getPolygon() const { return m_polygon; }
  void setPolygon(const QPolygonF& polygon) { m_polygon = polygon; }

protected:
  QPolygonF m_polygon;
};

// Drags the item; the item may adjust the proposed position (adjustToolPosition).
class CToolItemStateMoving : public CToolItemState {
public:
  void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;

private:
  QPointF pressScene_;
  QPointF itemStart_;
};

// Turns the item about its origin following the pointer.
class CToolItemStateRotating : public CToolItemState {
public:
  void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;

private:
  double startAngle_ = 0;
  double startRotation_ = 0;
};

class CToolItemHandle {
public:
  explicit CToolItemHandle(double size, boost::shared_ptr<CToolItemState> state = boost::shared_ptr<CToolItemState>());
  virtual ~CToolItemHandle();
  CToolItemHandle(const CToolItemHandle&) = delete;
  CToolItemHandle& operator=(const CToolItemHandle&) = delete;

  // Hit area in item coordinates; by default the handle's rectangle.
  virtual QPolygonF getHanldePolygon() const;
  virtual QCursor getCursor() const = 0;
  // Lays the handle out on the item's bounding rectangle.
  virtual void updatePosition(const QRectF& itemRect) = 0;
  // Default look: a light square with a dark outline.
  virtual void paint(QPainter* painter);

  QRectF getRect() const { return m_rect; }
  void setRect(const QRectF& rect) { m_rect = rect; }
  double getSize() const { return m_size; }
  void setSize(double size) { m_size = size; }
  boost::shared_ptr<CToolItemState> getState() const { return m_state; }

protected:
  QRectF m_rect;
  double m_size;
  boost::shared_ptr<CToolItemState> m_state;
};

// The handle that turns an item: a round-arrow cursor and a circle.
class CToolItemHandleRotate : public CToolItemHandle {
public:
  explicit CToolItemHandleRotate(double size, boost::shared_ptr<CToolItemState> state = boost::shared_ptr<CToolItemState>());
  QCursor getCursor() const override;
  // Default place: centred above the item.
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;
};

class CAbstractToolItem : public QGraphicsItem {
public:
  explicit CAbstractToolItem(QGraphicsItem* parent = nullptr);
  ~CAbstractToolItem() override;

  // Id of a placed item (given by the accessory manager; 0 for a prototype).
  qint64 getID() const { return id_; }
  void setID(qint64 id) { id_ = id; }

  // Lays the handles out again on the current geometry and repaints.
  void updateItem();
  // Draws the handles; items call it last from their own paint.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  virtual boost::shared_ptr<CAbstractToolItem> clone() const = 0;
  virtual int getMaxNumberOfAllowedTools() const;
  virtual QString getToolName() const = 0;
  // Cursor over the item where no handle is.
  virtual QCursor getNormalCursor() const;
  // Builds the handle list (the host calls it when the item is placed).
  virtual void setupHandles(QVector<boost::shared_ptr<CToolItemHandle>>& handles);
  // The item's answer to a proposed scene position (snapping); by default the position itself.
  virtual QPointF adjustToolPosition(const QPointF& proposed);

  // Host side.
  void initializeHandles();
  const QVector<boost::shared_ptr<CToolItemHandle>>& handles() const { return handles_; }
  // The handle whose hit area holds the item point; the last one in the list wins where several do.
  CToolItemHandle* handleAt(const QPointF& itemPoint) const;
  bool isInteracting() const { return static_cast<bool>(activeHandle_); }

protected:
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
  void updateCursor(const QPointF& itemPoint);
  boost::shared_ptr<CToolItemHandle> handlePointerAt(const QPointF& itemPoint) const;

  qint64 id_ = 0;
  QVector<boost::shared_ptr<CToolItemHandle>> handles_;
  // Held from press to release so that the handle and its state outlive a rebuild of the list.
  boost::shared_ptr<CToolItemHandle> activeHandle_;
};
