/*
 * Defines how freehand ink is stored, drawn and hit-tested as a component of type stroke.
 * makeInkStroke() splits scene points into a position and points relative to it; inkStrokePoints()
 * adds the position back for measuring, while painting uses the relative points as they are, in
 * the component's own coordinates. Hit-testing measures the straight pieces between sampled
 * points, not the smoothed curve of inkStrokePath(), and compares the distance with the given
 * radius plus half the line width.
 */
#include "velliqor/inkstroke.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QtMath>
#include <algorithm>

#include "velliqor/component.h"

namespace velliqor {

const char kInkStrokeType[] = "stroke";

namespace {
constexpr double kDotLength = 1e-3;

double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  // t is the place along ab nearest to p, held within the segment. With a (0,0) and b (10,0), p
  // (3,4) gives t 0.3 and distance 4, while p (13,4) gives 1.3, cut to 1, and distance 5. When a
  // and b coincide t is 0, which avoids a division by zero.
  const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
  return QLineF(p, a + t * ab).length();
}

bool segmentsCross(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d) {
  QPointF crossing;
  return QLineF(a, b).intersects(QLineF(c, d), &crossing) == QLineF::BoundedIntersection;
}

// The distance from the segment ab to the polyline.
double polylineDistance(const QPolygonF& line, const QPointF& a, const QPointF& b) {
  // A single point has no pieces, so the loop would leave the distance infinite and a dot could
  // not be hit.
  if (line.size() == 1) return pointSegmentDistance(line[0], a, b);
  double nearest = qInf();
  for (int i = 1; i < line.size(); ++i) nearest = std::min(nearest, segmentDistance(line[i - 1], line[i], a, b));
  return nearest;
}
}  // namespace

boost::shared_ptr<CComponent> makeInkStroke(const QPolygonF& scenePoints, const InkStyle& style) {
  if (scenePoints.isEmpty()) return boost::shared_ptr<CComponent>();
  boost::shared_ptr<CComponent> stroke = CComponent::create(QLatin1String(kInkStrokeType));
  if (!stroke) return stroke;
  const QRectF bounds = scenePoints.boundingRect();
  // Points (10,10) and (30,20) give position (20,15) and stored points (-10,-5) and (10,5). With
  // width 4 the bounding rectangle grows by 2 on each side, reaching from (-12,-7) to (12,7), so
  // it takes in the pen's thickness.
  const QPointF position = bounds.center();
  const double half = style.width / 2;
  stroke->setPropertyValue("position", position);
  stroke->setPropertyValue("strokepoints", scenePoints.translated(-position));
  stroke->setPropertyValue("boundingrect", bounds.translated(-position).adjusted(-half, -half, half, half));
  stroke->setPropertyValue("linewidth", style.width);
  stroke->setPropertyValue("linestyle", style.lineStyle);
  stroke->setPropertyValue("pencolor", style.colour);
  stroke->setPropertyValue("highlight", style.highlight);
  stroke->setPropertyValue("handwriting", style.handwriting);
  return stroke;
}

bool isInkStroke(const CComponent* component) {
  return component && component->getType() == QLatin1String(kInkStrokeType);
}

QPolygonF inkStrokePoints(const CComponent& component) {
  return component.getPropertyValue("strokepoints").value<QPolygonF>().translated(
      component.getPropertyValue("position").toPointF());
}

QPainterPath inkStrokePath(const QPolygonF& points) {
  QPainterPath path;
  if (points.isEmpty()) return path;
  path.moveTo(points.first());
  if (points.size() == 1) {
    // A dot: the round caps of a hair-short line draw it (a line of no length draws nothing).
    path.lineTo(points.first() + QPointF(kDotLength, 0));
    return path;
  }
  // Quadratic pieces from middle to middle, each bent by the sampled point between: the curve
  // follows the pointer without the corners of the sampling.
  for (int i = 1; i + 1 < points.size(); ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
  path.lineTo(points.last());
  return path;
}

void paintInkStroke(QPainter* painter, const CComponent& component) {
  QColor colour(component.getPropertyValue("pencolor").toString());
  if (!colour.isValid()) colour = Qt::black;
  QPen pen(colour, component.getPropertyValue("linewidth").toDouble());
  const QVariant style = component.getPropertyValue("linestyle");
  if (style.isValid()) pen.setStyle(static_cast<Qt::PenStyle>(style.toInt()));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter->save();
  if (component.getPropertyValue("highlight").toBool()) painter->setOpacity(0.5);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(inkStrokePath(component.getPropertyValue("strokepoints").value<QPolygonF>()));
  painter->restore();
}

double segmentDistance(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d) {
  if (segmentsCross(a, b, c, d)) return 0;
  // When two segments do not cross, their shortest distance involves an end point of one of them,
  // so four point distances cover it. Overlapping segments on one line count as not crossing
  // above, yet here they still give 0.
  return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d), pointSegmentDistance(c, a, b),
                   pointSegmentDistance(d, a, b)});
}

bool inkTouchedBy(const CComponent& component, const QPointF& a, const QPointF& b, double radius) {
  QPolygonF line;
  if (isInkStroke(&component)) {
    line = inkStrokePoints(component);
  } else if (component.getType() == QLatin1String("line")) {
    const QPointF position = component.getPropertyValue("position").toPointF();
    line << position + component.getPropertyValue("linestart").toPointF()
         << position + component.getPropertyValue("lineend").toPointF();
  } else {
    return false;
  }
  if (line.isEmpty()) return false;
  // The points mark the middle of the line, so half its width counts too: radius 5 and width 4
  // touch at up to 7.
  return polylineDistance(line, a, b) <= radius + component.getPropertyValue("linewidth").toDouble() / 2;
}

}  // namespace velliqor
