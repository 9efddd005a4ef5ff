/*
 * Turns press, move and release on the board view into page changes. A pen gesture collects points
 * in page coordinates, shows them through a temporary preview item and inserts one stroke at the
 * end. An eraser gesture removes the ink along its path as it moves, inside a batch scope that
 * lives from press to the gesture's end. gesture_ decides what move() and release() do, and
 * leavePage() ends a gesture early on the page where it began.
 */
#include "inktool.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPen>

#include "velliqor/batchmodescope.h"
#include "velliqor/component.h"
#include "velliqor/paper.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/tools.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

namespace {
// Pointer samples closer than this (pixels) to the last kept one add nothing but noise.
constexpr double kMinimumStep = 1.0;
// A press and release this close (pixels) count as a click of the eraser.
constexpr int kClickSlop = 3;
// Drawn above every component while the pen moves.
constexpr double kPreviewZ = 1e9;
}  // namespace

CInkTool::CInkTool(CVelliqorView& view) : view_(view) {}

CInkTool::~CInkTool() = default;

double CInkTool::pageUnitsPerPixel() const {
  const double scale = view_.getCurrentScale();
  // With a ratio of 2 and a scale of 0.5, one pixel covers 4 page units. A scale of zero or less
  // falls back to 1.0 instead of dividing.
  return scale > 0 ? view_.getLPtoDPRatio() / scale : 1.0;
}

bool CInkTool::press(const CTool& tool, const QPoint& viewPoint) {
  const QPointF point = view_.mapToScene(viewPoint);
  if (tool.getName() == QLatin1String("eraser")) {
    gesture_ = Gesture::Erase;
    erasing_ = std::make_unique<CBatchModeScope>();
    // The tool's width is in pixels and is converted at press time: width 20 at 4 units per pixel
    // gives a radius of 40.
    eraserRadius_ = tool.getToolProperty("linewidth").toDouble() / 2 * pageUnitsPerPixel();
    pressPoint_ = viewPoint;
    lastPoint_ = point;
    erasedInk_ = false;
    movedAway_ = false;
    // A path of no length erases what lies under the pointer at once, and erasedInk_ then keeps
    // release() from treating the gesture as a click on a component.
    eraseAlong(point, point);
    return true;
  }
  if (!tool.isPenTool()) return false;
  if (!view_.currentPaper() || !CVelliqor::getPrivilegeManager()->isAllowed("tool.insertline")) {
    // Refused still counts as active and press() still returns true, so the drag is consumed
    // without drawing.
    gesture_ = Gesture::Refused;
    return true;
  }
  gesture_ = Gesture::Draw;
  paperId_ = view_.currentPaper()->getID();
  style_.width = tool.getToolProperty("linewidth").toDouble() * pageUnitsPerPixel();
  style_.lineStyle = tool.getToolProperty("linestyle").isValid() ? tool.getToolProperty("linestyle").toInt()
                                                                 : static_cast<int>(Qt::SolidLine);
  style_.colour = tool.getToolProperty("pencolor").toString();
  style_.highlight = tool.getName() == QLatin1String("highlighter");
  style_.handwriting = tool.getName() == QLatin1String("handwriting");
  points_ = QPolygonF({point});
  preview_ = std::make_unique<QGraphicsPathItem>();
  QPen pen(QColor(style_.colour), style_.width, static_cast<Qt::PenStyle>(style_.lineStyle), Qt::RoundCap,
           Qt::RoundJoin);
  preview_->setPen(pen);
  preview_->setOpacity(style_.highlight ? 0.5 : 1.0);
  preview_->setZValue(kPreviewZ);
  preview_->setPath(velliqor::inkStrokePath(points_));
  // addItem() makes the scene an owner beside preview_, so finishStroke() takes the item out
  // before freeing it.
  view_.scene()->addItem(preview_.get());
  return true;
}

void CInkTool::move(const QPoint& viewPoint) {
  if (gesture_ == Gesture::Draw) {
    addPoint(viewPoint);
  } else if (gesture_ == Gesture::Erase) {
    const QPointF point = view_.mapToScene(viewPoint);
    eraseAlong(lastPoint_, point);
    lastPoint_ = point;
    // Once set, this stays set even if the pointer comes back. An offset of (2,1) adds up to 3 and
    // still counts as a click; (2,2) does not.
    if ((viewPoint - pressPoint_).manhattanLength() > kClickSlop) movedAway_ = true;
  }
}

void CInkTool::release(const QPoint& viewPoint) {
  const Gesture gesture = gesture_;
  gesture_ = Gesture::None;
  if (gesture == Gesture::Draw) {
    addPoint(viewPoint);
    finishStroke();
  } else if (gesture == Gesture::Erase) {
    eraseAlong(lastPoint_, view_.mapToScene(viewPoint));
    // This runs before endErasing(), so the removal of a component lands in the same undo step.
    if (!erasedInk_ && !movedAway_) removeComponentAt(pressPoint_);
    endErasing();
  }
}

void CInkTool::leavePage() {
  if (gesture_ == Gesture::Draw) finishStroke();
  else if (gesture_ == Gesture::Erase) endErasing();
  if (gesture_ != Gesture::None) gesture_ = Gesture::Refused;
}

void CInkTool::endErasing() {
  // The flag has to be cleared before the scope goes, or its end would roll the erasing back.
  erasing_->setDiscardFlag(false);
  erasing_.reset();
}

void CInkTool::addPoint(const QPoint& viewPoint) {
  const QPointF point = view_.mapToScene(viewPoint);
  if (QLineF(points_.last(), point).length() < kMinimumStep * pageUnitsPerPixel()) return;
  points_.append(point);
  preview_->setPath(velliqor::inkStrokePath(points_));
}

void CInkTool::finishStroke() {
  if (preview_) view_.scene()->removeItem(preview_.get());
  preview_.reset();
  boost::shared_ptr<CComponent> stroke = velliqor::makeInkStroke(points_, style_);
  points_.clear();
  if (stroke) CVelliqor::invokeInsertCommand(stroke, paperId_, -1);
}

void CInkTool::eraseAlong(const QPointF& from, const QPointF& to) {
  CPaper* paper = view_.currentPaper();
  if (!paper) return;
  const double r = eraserRadius_;
  // normalized() is needed because dragging left or up gives a negative width or height; the
  // eraser radius is then added on each side.
  const QRectF reach = QRectF(from, to).normalized().adjusted(-r, -r, r, r);
  for (const boost::shared_ptr<CComponent>& component : paper->getComponents()) {
    if (!component->graphicsItem()->sceneBoundingRect().intersects(reach)) continue;  // far away: no need to measure
    if (velliqor::inkTouchedBy(*component, from, to, r)) {
      CVelliqor::invokeRemoveCommand(component->getID());
      erasedInk_ = true;
    }
  }
}

// A click of the eraser away from any ink removes the component under it (a picture, a text). In
// live-desktop mode the page's pictures are the desktop: erasing over them never wipes them.
void CInkTool::removeComponentAt(const QPoint& viewPoint) {
  // items() lists the topmost item first, and the loop stops after one removal, so components
  // lower down stay.
  for (QGraphicsItem* item : view_.items(viewPoint)) {
    CComponent* component = CComponent::fromGraphicsItem(item);
    if (!component || velliqor::isInkStroke(component) || component->getType() == QLatin1String("line")) continue;
    if (view_.liveDesktopMode() && component->getType() == QLatin1String("image")) continue;
    CVelliqor::invokeRemoveCommand(component->getID());
    return;
  }
}
