/*
 * Turns a drag along the long edge or a needle into one line on the page. The base class opens a
 * command batch on the press, widens a whole-number extent as the pointer moves and calls
 * drawModifyLine when it has grown; the release closes the batch. The derived classes supply only
 * the geometry: how a point becomes a distance, how far it may go and where the extent's ends lie.
 * Start must run first, since it sets the extent and opens the batch.
 */
#include "statesdrawing.h"

#include <QGraphicsSceneMouseEvent>
#include <QRectF>
#include <QTransform>
#include <cmath>

#include "dizuvururuitem.h"
#include "velliqor/batchmodescope.h"
#include "velliqor/component.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/tools.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace dizuvururu {
namespace {

// Positive degrees turn clockwise on screen because y grows downward: 90 takes (1, 0) to (0, 1).
QPointF rotated(double degrees, const QPointF& p) {
  QTransform turn;
  turn.rotate(degrees);
  return turn.map(p);
}

// Distance along a needle: the rotation turns the needle onto the y axis.
double alongNeedle(double needleAngle, const QPointF& p) { return rotated(needleAngle - 90, p).y(); }

}  // namespace

CToolItemStateDrawingLine::~CToolItemStateDrawingLine() {
  // The batch goes first, then the line, as members declared in that order would.
  m_batch.reset();
  m_line.reset();
}

void CToolItemStateDrawingLine::start(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  const QPointF p = square->mapFromScene(event->scenePos());
  // Both ends start at the press, so the extent is empty and a press without a move draws nothing.
  m_extentLow = m_extentHigh = static_cast<int>(startValue(*square, p));
  m_batch.reset(new CBatchModeScope(-1));
}

void CToolItemStateDrawingLine::perform(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square || !event) return;
  const int old = m_extentHigh - m_extentLow;
  const double v = moveValue(*square, square->mapFromScene(event->scenePos()));
  // Beyond a limit the extent keeps its last end.
  if (m_extentLow > v && v >= lowerLimit(*square)) m_extentLow = static_cast<int>(v);
  if (v > m_extentHigh && v <= upperLimit(*square)) m_extentHigh = static_cast<int>(v);
  // A fraction past an end can pass the tests above yet truncate to the same whole number, as
  // 3100.7 does with an end at 3100; comparing lengths keeps such a move from sending commands.
  if (m_extentHigh - m_extentLow > old) drawModifyLine(item);
}

void CToolItemStateDrawingLine::end(CAbstractToolItem* item, QGraphicsSceneMouseEvent* event) {
  if (m_batch) {
    m_batch->setDiscardFlag(false);
    m_batch.reset();  // closes the batch: the drag is one undo step
  }
  m_line.reset();  // the page keeps the line
  CToolItemState::end(item, event);
}

void CToolItemStateDrawingLine::drawModifyLine(CAbstractToolItem* item) {
  auto* square = dynamic_cast<CDizuvururuItem*>(item);
  if (!square) return;
  if (!CVelliqor::getPrivilegeManager()->isAllowed(QStringLiteral("tool.insertline"))) return;
  QPointF a;
  QPointF b;
  endPoints(*square, a, b);
  const QPointF sa = square->mapToScene(a);
  const QPointF sb = square->mapToScene(b);
  // Normalizing copes with an end left of or above the start, which gives a negative width or
  // height. The line is stored relative to its middle: from (300, 300) to (600, 300) the position
  // is (450, 300) and the ends are (-150, 0) and (150, 0).
  const QRectF bounds = QRectF(sa, QSizeF(sb.x() - sa.x(), sb.y() - sa.y())).normalized();
  const QPointF middle(bounds.x() + bounds.width() * 0.5, bounds.y() + bounds.height() * 0.5);
  const QPointF lineStart = sa - middle;
  const QPointF lineEnd = sb - middle;
  const QRectF lineBounds(bounds.x() - middle.x(), bounds.y() - middle.y(), bounds.width(), bounds.height());

  // A line already inserted is changed through commands, which the open batch gathers; a new one
  // can be filled in directly because its insert command comes last.
  if (m_line) {
    const qint64 id = m_line->getID();
    CVelliqor::invokeUpdatePropertyCommand(id, QStringLiteral("linestart"), lineStart);
    CVelliqor::invokeUpdatePropertyCommand(id, QStringLiteral("lineend"), lineEnd);
    CVelliqor::invokeUpdatePropertyCommand(id, QStringLiteral("position"), middle);
    CVelliqor::invokeUpdatePropertyCommand(id, QStringLiteral("boundingrect"), lineBounds);
    return;
  }
  m_line = CComponent::create(QStringLiteral("line"));
  if (!m_line) return;  // the next growth tries again
  m_line->setPropertyValue(QStringLiteral("position"), middle);
  m_line->setPropertyValue(QStringLiteral("linestart"), lineStart);
  m_line->setPropertyValue(QStringLiteral("lineend"), lineEnd);
  m_line->setPropertyValue(QStringLiteral("boundingrect"), lineBounds);
  // The line looks like what the user last drew with a pen; without one the host's defaults stay.
  if (const CTool* pen = CVelliqor::getToolManager()->getRecentlyUsedPenTool()) {
    const CVelliqorView* view = CVelliqor::getView();
    // With a ratio of 2 and a view scale of 0.5 the factor is 4, so a pen width of 3 becomes 12.
    const double factor = view->getLPtoDPRatio() / view->getCurrentScale();
    m_line->setPropertyValue(QStringLiteral("linewidth"),
                             QVariant(factor * pen->getToolProperty(QStringLiteral("linewidth")).toDouble()));
    m_line->setPropertyValue(QStringLiteral("linestyle"), pen->getToolProperty(QStringLiteral("linestyle")));
    m_line->setPropertyValue(QStringLiteral("pencolor"),
                             QVariant(pen->getToolProperty(QStringLiteral("pencolor")).toString()));
  }
  CVelliqor::invokeInsertCommand(m_line, -1, -1);
}

// ---- along the long edge ----

double CToolItemStateDrawingLineRuler::startValue(const CDizuvururuItem& item, const QPointF& p) const {
  // Adding the size keeps values positive within the limits, so the cast to int rounds the same
  // way on both sides of the pivot: at size 3000, x = -20.5 gives 2979.5, then 2979, and the line
  // ends at x = -21.
  return item.m_size + p.x();
}
double CToolItemStateDrawingLineRuler::moveValue(const CDizuvururuItem& item, const QPointF& p) const {
  return item.m_size + p.x();
}
double CToolItemStateDrawingLineRuler::lowerLimit(const CDizuvururuItem& item) const { return item.m_size / 2; }
double CToolItemStateDrawingLineRuler::upperLimit(const CDizuvururuItem& item) const { return 1.5 * item.m_size; }
void CToolItemStateDrawingLineRuler::endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const {
  a = QPointF(m_extentLow - item.m_size, 0);
  b = QPointF(m_extentHigh - item.m_size, 0);
}

// ---- along the red needle ----

double CToolItemStateDrawingLineRed::startValue(const CDizuvururuItem& item, const QPointF& p) const {
  return std::abs(alongNeedle(item.m_redNeedleAngle, p));
}
double CToolItemStateDrawingLineRed::moveValue(const CDizuvururuItem& item, const QPointF& p) const {
  // In front of the pivot alongNeedle is negative for the red needle: at -45 degrees the point
  // (70.7, 70.7) gives about -100. The minus makes that distance positive, so a move behind the
  // pivot falls below the limit of 0.
  return -alongNeedle(item.m_redNeedleAngle, p);
}
double CToolItemStateDrawingLineRed::lowerLimit(const CDizuvururuItem&) const { return 0; }
double CToolItemStateDrawingLineRed::upperLimit(const CDizuvururuItem& item) const { return item.m_size / 2; }
void CToolItemStateDrawingLineRed::endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const {
  a = rotated(270 - item.m_redNeedleAngle, QPointF(0, m_extentLow));
  b = rotated(270 - item.m_redNeedleAngle, QPointF(0, m_extentHigh));
}

// ---- along the blue needle ----

double CToolItemStateDrawingLineBlue::startValue(const CDizuvururuItem& item, const QPointF& p) const {
  return std::abs(alongNeedle(item.m_blueNeedleAngle, p));
}
double CToolItemStateDrawingLineBlue::moveValue(const CDizuvururuItem& item, const QPointF& p) const {
  return std::abs(alongNeedle(item.m_blueNeedleAngle, p));
}
double CToolItemStateDrawingLineBlue::lowerLimit(const CDizuvururuItem&) const { return 0; }
double CToolItemStateDrawingLineBlue::upperLimit(const CDizuvururuItem& item) const { return item.m_size / 2; }
void CToolItemStateDrawingLineBlue::endPoints(const CDizuvururuItem& item, QPointF& a, QPointF& b) const {
  // The blue angle runs from left at 0 through straight down at 90 to right at 180, so the turn is
  // 90 minus the angle; at 90 the distance stays on the y axis.
  a = rotated(90 - item.m_blueNeedleAngle, QPointF(0, m_extentLow));
  b = rotated(90 - item.m_blueNeedleAngle, QPointF(0, m_extentHigh));
}

}  // namespace dizuvururu
