#pragma once
// States that close the set square, change its size and turn its needles while the pointer is
// pressed on their handles.
#include <QPointF>

#include "velliqor/toolitem.h"

namespace dizuvururu {

// Closes the set square when the pointer is released inside the close handle.
class CToolItemStateClosing : public CToolItemState {
public:
  void start(CAbstractToolItem*, QGraphicsSceneMouseEvent*) override {}
  void perform(CAbstractToolItem*, QGraphicsSceneMouseEvent*) override {}
  void end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
};

// Grows or shrinks the long edge about the pivot: each end moves twice the pointer's horizontal
// travel (item coordinates); the size stays within 2500..30000.
class CToolItemStateChangingSize : public CToolItemState {
public:
  void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;

protected:
  explicit CToolItemStateChangingSize(int direction) : direction_(direction) {}

private:
  int direction_;  // +1: dragging right grows; -1: dragging left grows
  QPointF m_pressPoint;
  int m_sizeAtPress = 0;
};

class CToolItemStateChangingSizeRight : public CToolItemStateChangingSize {
public:
  CToolItemStateChangingSizeRight() : CToolItemStateChangingSize(1) {}
};

class CToolItemStateChangingSizeLeft : public CToolItemStateChangingSize {
public:
  CToolItemStateChangingSizeLeft() : CToolItemStateChangingSize(-1) {}
};

// Turns a needle with the pointer's angle about the pivot since the press, within the needle's
// range. Writes one line per move to standard output.
class CToolItemStateChangingNeedle : public CToolItemState {
public:
  void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;

  int lastChange() const { return m_lastChange; }

protected:
  explicit CToolItemStateChangingNeedle(bool red) : red_(red) {}

private:
  bool red_;
  int m_startAngle = 0;
  // Last accepted change in whole degrees; kept from one drag to the next.
  int m_lastChange = 0;
};

class CToolItemStateChangingNeedleRed : public CToolItemStateChangingNeedle {
public:
  CToolItemStateChangingNeedleRed() : CToolItemStateChangingNeedle(true) {}
};

class CToolItemStateChangingNeedleBlue : public CToolItemStateChangingNeedle {
public:
  CToolItemStateChangingNeedleBlue() : CToolItemStateChangingNeedle(false) {}
};

}  // namespace dizuvururu
