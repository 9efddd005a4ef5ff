/*
 * Keeps the tool's outline, start position and handle set. Construction counts the item, places it
 * relative to the view and sets the needle angles; setupHandles builds the handles, which are
 * given a pointer to the item and read size and angles back from it. The free function at the end
 * measures the turn that the painting and the resize cursors depend on.
 */
#include "dizuvururuitem.h"

#include <QGraphicsView>
#include <QPolygon>
#include <QtMath>
#include <cmath>

#include "handles.h"
#include "statesadjusting.h"
#include "statesdrawing.h"
#include "velliqor/gridhelper.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

unsigned CDizuvururuItem::m_numberInstances = 0;

namespace {
constexpr double kPlacementStep = 50;
}

CDizuvururuItem::CDizuvururuItem() {
  m_size = 3000;
  // The prototype counts too: with it alone alive, the next item gets n = 2 and lands 100 scene
  // units right of and below the centre.
  const unsigned n = ++m_numberInstances;
  // New set squares step right and down from the view's centre so that they do not cover each other.
  if (QGraphicsView* view = CVelliqor::getView()) {
    const QRect viewport = view->viewport()->rect();
    const QPoint centre = QPointF(viewport.width() * 0.5, viewport.height() * 0.5).toPoint();
    setPos(view->mapToScene(centre) + QPointF(kPlacementStep * n, kPlacementStep * n));
  }
  initializeDataMembers();
}

CDizuvururuItem::~CDizuvururuItem() { --m_numberInstances; }

void CDizuvururuItem::initializeDataMembers() {
  m_tickUnit = 6;
  m_redNeedleAngle = -45;
  m_blueNeedleAngle = 90;
}

QRectF CDizuvururuItem::boundingRect() const {
  const int h = m_size / 2;
  return QRectF(-h, -kRulerStripHeight, m_size, h + kRulerStripHeight);
}

// Covers the triangle and the strip, not the whole box: at size 3000 the point (1400, 1400) lies
// in boundingRect but outside this path.
QPainterPath CDizuvururuItem::shape() const {
  const int h = m_size / 2;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addPolygon(QPolygon({QPoint(-h, 0), QPoint(0, h), QPoint(h, 0)}));
  path.addRect(QRectF(-h, -kRulerStripHeight, m_size, kRulerStripHeight));
  path.closeSubpath();
  return path;
}

boost::shared_ptr<CAbstractToolItem> CDizuvururuItem::clone() const {
  // A fresh item with default size and angles; nothing of this one's state is carried over.
  return boost::shared_ptr<CAbstractToolItem>(new CDizuvururuItem);
}

QString CDizuvururuItem::getToolName() const { return QStringLiteral("dizuvururu"); }

QPointF CDizuvururuItem::adjustToolPosition(const QPointF& p) { return CGridHelper::snapToAnyIntersection(p, true); }

QPointF CDizuvururuItem::setAngleToLine(const QLineF& line, int degrees) const {
  // Only the line's start and length count; its own direction is ignored. Item y grows downward,
  // hence the minus below: length 5 from the origin at -90 degrees gives (0, 5).
  const double length = line.length();
  const double a = degrees * 3.141592653589793 / 180.0;
  return QPointF(line.p1().x() + length * std::cos(a), line.p1().y() - length * std::sin(a));
}

void CDizuvururuItem::setupHandles(QVector<boost::shared_ptr<CToolItemHandle>>& handles) {
  using namespace dizuvururu;
  handles.clear();
  const QRectF rect = boundingRect();
  // Each owner is made from the concrete pointer, so that its deleter destroys the concrete class.
  auto add = [&](auto* handle) {
    boost::shared_ptr<CToolItemHandle> owner(handle);
    owner->updatePosition(rect);
    handles.append(owner);
  };
  auto state = [](auto* s) { return boost::shared_ptr<CToolItemState>(s); };
  add(new CToolItemHandleClose(this, 50, state(new CToolItemStateClosing)));
  add(new CToolItemHandleRulerLengthLeft(this, state(new CToolItemStateChangingSizeLeft)));
  add(new CToolItemHandleRulerLengthRight(this, state(new CToolItemStateChangingSizeRight)));
  add(new CDizuvururuHandleRotate(this, 50, state(new CToolItemStateRotating)));
  add(new CToolItemHandleDrawingRed(this, state(new CToolItemStateDrawingLineRed)));
  add(new CToolItemHandleDrawingBlue(this, state(new CToolItemStateDrawingLineBlue)));
  add(new CToolItemHandleNeedleRed(this, 120, state(new CToolItemStateChangingNeedleRed)));
  add(new CToolItemHandleNeedleBlue(this, 120, state(new CToolItemStateChangingNeedleBlue)));
  add(new CToolItemHandleDrawingArea(this, state(new CToolItemStateDrawingLineRuler)));
  add(new CToolItemHandleCoverCenter(this, 120, state(new CToolItemStateMoving)));
}

double screenTurnAngle(const QGraphicsItem& item) {
  const QPointF origin = item.mapToScene(QPointF(0, 0));
  // Both directions are compared in scene coordinates, so turns of parent items count too. A
  // clockwise turn of 30 puts the item's up at 60 degrees against 90 for the scene, which gives
  // 30.
  const QLineF itemUp(origin, item.mapToScene(QPointF(0, -1)));
  const QLineF sceneUp(origin, origin + QPointF(0, -1));
  return itemUp.angleTo(sceneUp);
}
