#pragma once
// The set square: an isosceles right triangle whose long edge is a ruler, with a protractor about
// the midpoint of that edge and two needles (red and blue) pivoting there.
//
// Item coordinates: the origin is the midpoint of the long edge (the protractor's centre and the
// needles' pivot); the long edge lies on y = 0 from -m_size/2 to +m_size/2, the right angle at
// (0, m_size/2), and a 60-unit ruler strip lies above the edge.
#include <QCursor>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <boost/shared_ptr.hpp>

#include "velliqor/toolitem.h"

class CDizuvururuItem : public CAbstractToolItem {
public:
  static constexpr int kMinSize = 2500;
  static constexpr int kMaxSize = 30000;
  static constexpr int kRulerStripHeight = 60;

  CDizuvururuItem();
  ~CDizuvururuItem() override;
  CDizuvururuItem(const CDizuvururuItem&) = delete;
  CDizuvururuItem& operator=(const CDizuvururuItem&) = delete;

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  int type() const override { return UserType + 258; }

  boost::shared_ptr<CAbstractToolItem> clone() const override;
  int getMaxNumberOfAllowedTools() const override { return 2; }
  QString getToolName() const override;
  QCursor getNormalCursor() const override { return QCursor(Qt::ArrowCursor); }
  void setupHandles(QVector<boost::shared_ptr<CToolItemHandle>>& handles) override;
  QPointF adjustToolPosition(const QPointF& p) override;

  void initializeDataMembers();

  // The point at the line's length from its start, in the direction given in degrees as Qt
  // measures line angles (counterclockwise on screen).
  QPointF setAngleToLine(const QLineF& line, int degrees) const;

  // Number of live set squares (the registered prototype included).
  static unsigned numberInstances() { return m_numberInstances; }

  int m_size = 3000;
  int m_tickUnit = 6;
  int m_redNeedleAngle = -45;
  int m_blueNeedleAngle = 90;

private:
  void drawBorder(QPainter& painter);
  void drawHorizontalRuler(QPainter& painter);
  void drawProtractor(QPainter& painter);
  void drawLinesInsideProtractor(QPainter& painter);
  void drawAngLinesOnSides(QPainter& painter);
  // Height reserved for one line of label text, from the display's dpi scale.
  int labelHeight() const;

  static unsigned m_numberInstances;
};

// How far an item is turned clockwise on screen, in degrees (0 <= angle < 360): the angle from
// the scene image of its upward direction to the scene's upward direction.
double screenTurnAngle(const QGraphicsItem& item);
