#pragma once
// Freehand gestures on the board view: a pen tool leaves one stroke component per
// press-drag-release (one undo step); the eraser removes the ink its path touches (one undo step
// per gesture) and, clicked where there is no ink, the component under the pointer.
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QtGlobal>
#include <memory>

#include "velliqor/inkstroke.h"

class CBatchModeScope;
class CTool;
class CVelliqorView;
class QGraphicsPathItem;

class CInkTool {
public:
  explicit CInkTool(CVelliqorView& view);
  ~CInkTool();
  CInkTool(const CInkTool&) = delete;
  CInkTool& operator=(const CInkTool&) = delete;

  // Starts a gesture at a view point; false when the tool neither draws nor erases.
  bool press(const CTool& tool, const QPoint& viewPoint);
  void move(const QPoint& viewPoint);
  void release(const QPoint& viewPoint);
  bool isActive() const { return gesture_ != Gesture::None; }
  // The view is about to show another page: a gesture under way ends on its own page, and the
  // rest of its drag does nothing.
  void leavePage();

private:
  enum class Gesture { None, Refused, Draw, Erase };

  // Page units per pixel of the view as it is scaled now.
  double pageUnitsPerPixel() const;
  void addPoint(const QPoint& viewPoint);
  void finishStroke();
  void endErasing();
  void eraseAlong(const QPointF& from, const QPointF& to);
  void removeComponentAt(const QPoint& viewPoint);

  CVelliqorView& view_;
  Gesture gesture_ = Gesture::None;
  qint64 paperId_ = -1;  // the page a stroke is drawn on
  velliqor::InkStyle style_;
  QPolygonF points_;
  std::unique_ptr<QGraphicsPathItem> preview_;
  std::unique_ptr<CBatchModeScope> erasing_;
  double eraserRadius_ = 0;
  QPointF lastPoint_;
  QPoint pressPoint_;
  bool erasedInk_ = false;
  bool movedAway_ = false;
};
