#pragma once
// Freehand ink: the "stroke" component that the pens leave on the page, one per press-drag-release.
// Properties: "strokepoints" (QPolygonF, relative to "position"), "linewidth" (page units),
// "linestyle" (Qt::PenStyle), "pencolor", "highlight" (drawn translucent), "handwriting" (written in
// handwriting mode and not yet converted or kept).
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <boost/shared_ptr.hpp>

class CComponent;
class QPainter;

namespace velliqor {

extern const char kInkStrokeType[];

struct InkStyle {
  double width = 1;  // page units
  int lineStyle = 1;  // Qt::SolidLine
  QString colour = QStringLiteral("#000000");
  bool highlight = false;
  bool handwriting = false;
};

// A stroke component through the scene points (at least one point); empty for no points.
boost::shared_ptr<CComponent> makeInkStroke(const QPolygonF& scenePoints, const InkStyle& style);
bool isInkStroke(const CComponent* component);
// The stroke's points in scene (page) coordinates.
QPolygonF inkStrokePoints(const CComponent& component);
// The smooth curve that a stroke draws through its points.
QPainterPath inkStrokePath(const QPolygonF& points);
void paintInkStroke(QPainter* painter, const CComponent& component);

// Shortest distance between the segments ab and cd.
double segmentDistance(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d);
// Whether the eraser moving from a to b with the radius touches the ink that the component draws
// (strokes and straight lines; other components are never touched).
bool inkTouchedBy(const CComponent& component, const QPointF& a, const QPointF& b, double radius);

}  // namespace velliqor
