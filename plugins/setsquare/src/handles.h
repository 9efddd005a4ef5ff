#pragma once
// The set square's ten interaction handles: where each lies on the item's current geometry, the
// cursor it shows and how it paints itself. Each keeps a plain pointer to its item, which outlives
// it.
#include <QCursor>
#include <QList>
#include <QPolygon>
#include <memory>

#include "velliqor/toolitem.h"

class CDizuvururuItem;

namespace dizuvururu {

using StatePtr = boost::shared_ptr<CToolItemState>;

// The ruler strip above the long edge, where lines are drawn along the edge.
class CToolItemHandleDrawingArea : public CToolItemHandle {
public:
  CToolItemHandleDrawingArea(CDizuvururuItem* item, StatePtr state);
  explicit CToolItemHandleDrawingArea(CDizuvururuItem* item);
  QCursor getCursor() const override;
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;

private:
  CDizuvururuItem* m_item;
  std::unique_ptr<QCursor> m_cursor;
};

// The strip along a needle where lines are drawn along it; shows the needle as a dotted line.
class CToolItemHandleDrawingNeedle : public CToolItemHandle {
public:
  QPolygonF getHanldePolygon() const override { return QPolygonF(m_polygon); }
  QCursor getCursor() const override;
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;
  QPolygon needleLine() const { return m_needleLine; }

protected:
  CToolItemHandleDrawingNeedle(CDizuvururuItem* item, StatePtr state, bool red);

private:
  CDizuvururuItem* m_item;
  bool red_;
  QPolygon m_polygon;
  QPolygon m_needleLine;
  std::unique_ptr<QCursor> m_cursor;
};

class CToolItemHandleDrawingRed : public CToolItemHandleDrawingNeedle {
public:
  CToolItemHandleDrawingRed(CDizuvururuItem* item, StatePtr state);
  explicit CToolItemHandleDrawingRed(CDizuvururuItem* item);
};

class CToolItemHandleDrawingBlue : public CToolItemHandleDrawingNeedle {
public:
  CToolItemHandleDrawingBlue(CDizuvururuItem* item, StatePtr state);
  explicit CToolItemHandleDrawingBlue(CDizuvururuItem* item);
};

// The move handle over the pivot.
class CToolItemHandleCoverCenter : public CToolItemHandle {
public:
  CToolItemHandleCoverCenter(CDizuvururuItem* item, double size, StatePtr state);
  CToolItemHandleCoverCenter(CDizuvururuItem* item, double size);
  QCursor getCursor() const override { return QCursor(Qt::OpenHandCursor); }
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;

private:
  CDizuvururuItem* m_item;
};

// The strips along the two short sides that resize the set square; their resize cursors turn
// with the item.
class CToolItemHandleRulerLength : public CToolItemHandle {
public:
  QPolygonF getHanldePolygon() const override { return QPolygonF(m_polygon); }
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;
  // The four resize cursors, starting with the one that fits the item's current rotation.
  QList<Qt::CursorShape> constructCursorsList() const;

protected:
  CToolItemHandleRulerLength(CDizuvururuItem* item, double size, StatePtr state, bool left);

private:
  CDizuvururuItem* m_item;
  bool left_;
  QPolygon m_polygon;
};

class CToolItemHandleRulerLengthLeft : public CToolItemHandleRulerLength {
public:
  CToolItemHandleRulerLengthLeft(CDizuvururuItem* item, StatePtr state);
  explicit CToolItemHandleRulerLengthLeft(CDizuvururuItem* item);
  QCursor getCursor() const override { return QCursor(constructCursorsList()[2]); }
};

class CToolItemHandleRulerLengthRight : public CToolItemHandleRulerLength {
public:
  CToolItemHandleRulerLengthRight(CDizuvururuItem* item, StatePtr state);
  explicit CToolItemHandleRulerLengthRight(CDizuvururuItem* item);
  QCursor getCursor() const override { return QCursor(constructCursorsList()[0]); }
};

// The knob that turns a needle, a disc on the needle.
class CToolItemHandleNeedle : public CToolItemHandle {
public:
  QCursor getCursor() const override { return QCursor(Qt::PointingHandCursor); }
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;

protected:
  CToolItemHandleNeedle(CDizuvururuItem* item, double size, StatePtr state, bool red);

private:
  CDizuvururuItem* m_item;
  bool red_;
};

class CToolItemHandleNeedleRed : public CToolItemHandleNeedle {
public:
  CToolItemHandleNeedleRed(CDizuvururuItem* item, double size, StatePtr state);
  CToolItemHandleNeedleRed(CDizuvururuItem* item, double size);
};

class CToolItemHandleNeedleBlue : public CToolItemHandleNeedle {
public:
  CToolItemHandleNeedleBlue(CDizuvururuItem* item, double size, StatePtr state);
  CToolItemHandleNeedleBlue(CDizuvururuItem* item, double size);
};

// Turns the set square; sits near the right-angle corner and looks like a plain handle.
class CDizuvururuHandleRotate : public CToolItemHandleRotate {
public:
  CDizuvururuHandleRotate(CDizuvururuItem* item, double size, StatePtr state);
  CDizuvururuHandleRotate(CDizuvururuItem* item, double size);
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override { CToolItemHandle::paint(painter); }

private:
  CDizuvururuItem* m_item;
};

// The red cross at the right-angle corner that closes the set square.
class CToolItemHandleClose : public CToolItemHandle {
public:
  CToolItemHandleClose(CDizuvururuItem* item, double size, StatePtr state);
  CToolItemHandleClose(CDizuvururuItem* item, double size);
  QCursor getCursor() const override { return QCursor(Qt::PointingHandCursor); }
  void updatePosition(const QRectF& itemRect) override;
  void paint(QPainter* painter) override;

private:
  CDizuvururuItem* m_item;
};

}  // namespace dizuvururu
