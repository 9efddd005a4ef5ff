#pragma once
// States that draw a straight line into the page while the pointer sweeps along the ruler strip
// or a needle strip. The drawn extent only grows; each growth creates or updates one host "line"
// component, and the whole drag is one undo step.
#include <boost/shared_ptr.hpp>

#include "velliqor/toolitem.h"

class CBatchModeScope;
class CComponent;
class CDizuvururuItem;
class QPointF;

namespace dizuvururu {

class CToolItemStateDrawingLine : public CToolItemState {
public:
  ~CToolItemStateDrawingLine() override;
  void start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;
  void end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) override;

  int extentLow() const { return m_extentLow; }
  int extentHigh() const { return m_extentHigh; }

protected:
  CToolItemStateDrawingLine() = default;

  // Where the press lies on the edge or needle, in extent coordinates.
  virtual double startValue(const CDizuvururuItem& item, const QPointF& p) const = 0;
  // Where a moved pointer lies on the edge or needle.
  virtual double moveValue(const CDizuvururuItem& item, const QPointF& p) const = 0;
  virtual double lowerLimit(const CDizuvururuItem& item) const = 0;
  virtual double upperLimit(const CDizuvururuItem& item) const = 0;
  // End points of the line in item coordinates for an extent.
  virtual void endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const = 0;

  // Creates the line on the first growth of a drag, updates it on later ones.
  void drawModifyLine(CAbstractToolItem* item);

  int m_extentLow = 0;
  int m_extentHigh = 0;

private:
  boost::shared_ptr<CComponent> m_line;
  boost::shared_ptr<CBatchModeScope> m_batch;
};

// Along the long edge; extent coordinate u = m_size + x.
class CToolItemStateDrawingLineRuler : public CToolItemStateDrawingLine {
protected:
  double startValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double moveValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double lowerLimit(const CDizuvururuItem& item) const override;
  double upperLimit(const CDizuvururuItem& item) const override;
  void endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const override;
};

// Along the red needle; signed distance from the pivot (negative behind it).
class CToolItemStateDrawingLineRed : public CToolItemStateDrawingLine {
protected:
  double startValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double moveValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double lowerLimit(const CDizuvururuItem& item) const override;
  double upperLimit(const CDizuvururuItem& item) const override;
  void endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const override;
};

// Along the blue needle; distance from the pivot, behind it counted as in front.
class CToolItemStateDrawingLineBlue : public CToolItemStateDrawingLine {
protected:
  double startValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double moveValue(const CDizuvururuItem& item, const QPointF& p) const override;
  double lowerLimit(const CDizuvururuItem& item) const override;
  double upperLimit(const CDizuvururuItem& item) const override;
  void endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const override;
};

}  // namespace dizuvururu
