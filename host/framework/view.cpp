#include "velliqor/view.h"

#include <cmath>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QMouseEvent>
#include <QTextDocument>

#include "inktool.h"

#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/document.h"
#include "velliqor/gui.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"
#include "velliqor/toolitem.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"

namespace {
// The accessory item that a scene item belongs to (itself or an ancestor).
bool isAccessoryItem(QGraphicsItem* item) {
  for (; item; item = item->parentItem()) {
    if (dynamic_cast<CAbstractToolItem*>(item)) return true;
  }
  return false;
}

// Ends the selection on every page: a page not shown keeps its components' selection until it is
// shown again.
void endSelection(QGraphicsScene& scene) {
  scene.clearSelection();
  CDocument* document = CVelliqor::getWorkspace() ? CVelliqor::getWorkspace()->getCurrentDocument() : nullptr;
  for (int t = 0; document && t < document->getTopicCount(); ++t) {
    const CTopic* topic = document->getTopicAt(t);
    for (int p = 0; topic && p < topic->getPaperCount(); ++p) {
      const CPaper* paper = topic->getPaperAt(p);
      if (!paper) continue;
      for (const auto& component : paper->getComponents()) component->graphicsItem()->setSelected(false);
    }
  }
}
}  // namespace

boost::shared_ptr<CComponent> makeTextComponentFromMime(const QMimeData* mime, const QPointF& scenePos) {
  if (!mime || (!mime->hasText() && !mime->hasHtml())) return boost::shared_ptr<CComponent>();
  boost::shared_ptr<CComponent> component = CComponent::create(QStringLiteral("text"));
  if (!component) return component;
  QTextDocument layout;
  if (mime->hasHtml()) {
    layout.setHtml(mime->html());
    component->setPropertyValue("html", mime->html());
    component->setPropertyValue("text", layout.toPlainText());
  } else {
    layout.setPlainText(mime->text());
    component->setPropertyValue("text", mime->text());
  }
  const QSizeF size = layout.size() * CPaper::lpPerPixel();
  component->setPropertyValue("position", scenePos);
  component->setPropertyValue("boundingrect", QRectF(QPointF(0, 0), size));
  return component;
}

CVelliqorView::CVelliqorView(QWidget* parent) : QGraphicsView(parent), ink_(new CInkTool(*this)) {
  setScene(&scene_);
  setAcceptDrops(true);
  setRenderHint(QPainter::Antialiasing, true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selection tool selects with a rubber band; the others draw or erase. Taking one of those ends
  // the selection, so that what is selected never stands in for what is written next (the ink that a
  // conversion reads).
  connect(CControlSignalSource::get(), &CControlSignalSource::signalToolChanged, this, [this] {
    CTool* tool = CVelliqor::getToolManager() ? CVelliqor::getToolManager()->getActiveTool() : nullptr;
    const bool selecting = tool && tool->getName() == QLatin1String("selection");
    setDragMode(selecting ? RubberBandDrag : NoDrag);
    if (!selecting) endSelection(scene_);
  });
  setDragMode(RubberBandDrag);
  // The background is drawn whole by drawBackground, except where an opaque picture hides it.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

CVelliqorView::~CVelliqorView() {
  // Every item in the scene belongs to a component or an accessory, never to the scene.
  setPicturesVisible(paper_, true);
  if (paper_) paper_->detachFromScene();
  for (QGraphicsItem* item : scene_.items()) {
    if (!item->parentItem()) scene_.removeItem(item);
  }
}

void CVelliqorView::setLiveDesktopMode(bool on, bool) {
  CHostJournal::record(QStringLiteral("setLiveDesktopMode %1").arg(on ? 1 : 0));
  liveDesktopMode_ = on;
  if (!on) liveDesktopShown_ = false;
  applySeeThrough();
  viewport()->update();
  emit liveDesktopChanged();
}

void CVelliqorView::showLiveDesktop() {
  CHostJournal::record(QStringLiteral("showLiveDesktop"));
  if (liveDesktopMode_) liveDesktopShown_ = true;
  viewport()->update();
  emit liveDesktopChanged();
}

void CVelliqorView::hideLiveDesktop() {
  CHostJournal::record(QStringLiteral("hideLiveDesktop"));
  liveDesktopShown_ = false;
  viewport()->update();
  emit liveDesktopChanged();
}

void CVelliqorView::updateLiveDesktop(const QRectF& rect) {
  if (rect.isEmpty()) viewport()->update();
  else viewport()->update(mapFromScene(rect).boundingRect());
}

// The length of a unit step of the scene on screen: a turned view keeps the scale it had.
double CVelliqorView::getCurrentScale() const {
  const QTransform& t = transform();
  return std::hypot(t.m11(), t.m12());
}

bool CVelliqorView::seesThroughToDesktop() const {
  return liveDesktopMode_ && window()->testAttribute(Qt::WA_TranslucentBackground);
}

void CVelliqorView::applySeeThrough() {
  const bool on = seesThroughToDesktop();
  if (on == seeThrough_) return;
  seeThrough_ = on;
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !on);
  // The page's pictures stand for the desktop where it cannot show through; where it can, the
  // desktop itself is shown (the live picture beneath at its own pace).
  setPicturesVisible(paper_, !on);
  fitPaper();
}

void CVelliqorView::setPicturesVisible(CPaper* paper, bool visible) {
  if (!paper) return;
  for (const auto& component : paper->getComponents()) {
    if (component->getType() == QLatin1String("image")) component->graphicsItem()->setVisible(visible);
  }
}

void CVelliqorView::showPaper(CTopic* topic, CPaper* paper) {
  if (paper_ != paper) ink_->leavePage();
  if (paper_ != paper && paper_) {
    setPicturesVisible(paper_, true);
    paper_->detachFromScene();
  }
  topic_ = topic;
  paper_ = paper;
  if (paper_) paper_->attachToScene(&scene_);
  setPicturesVisible(paper_, !seeThrough_);
  fitPaper();
  viewport()->update();
}

void CVelliqorView::fitPaper() {
  if (!paper_) return;
  if (seeThrough_) {
    alignPaperWithScreen();
    return;
  }
  fitInView(QRectF(QPointF(0, 0), QSizeF(paper_->getPaperSize())), Qt::KeepAspectRatio);
}

// Where the desktop shows through, the page lies on the screen as the desktop does (the page's
// origin at the screen's, its units as many per pixel as the screen width asks), so that what is
// written over the desktop stays where it was written when the page is copied.
void CVelliqorView::alignPaperWithScreen() {
  const double perPixel = CPaper::lpPerPixel();
  setSceneRect(QRectF(QPointF(0, 0), QSizeF(paper_->getPaperSize())));
  setTransform(QTransform::fromScale(1.0 / perPixel, 1.0 / perPixel));
  const QRect screen = CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1);
  const QPoint centre = viewport()->mapToGlobal(viewport()->rect().center()) - screen.topLeft();
  centerOn(QPointF(centre) * perPixel);
}

QRegion CVelliqorView::opaquePictureArea() const {
  QRegion area;
  const QTransform toViewport = viewportTransform();
  if (!paper_ || seeThrough_ || toViewport.type() > QTransform::TxScale) return area;
  for (const auto& component : paper_->getComponents()) {
    const QGraphicsItem* item = component->graphicsItem();
    if (component->getType() != QLatin1String("image") || !item->isVisible() || item->effectiveOpacity() < 1.0 ||
        item->sceneTransform().type() > QTransform::TxTranslate)
      continue;
    const QPixmap pixmap = component->getPropertyValue("imagepixmap").value<QPixmap>();
    if (pixmap.isNull() || pixmap.hasAlphaChannel()) continue;
    const QRectF shown = toViewport.mapRect(item->sceneBoundingRect());
    const QPoint topLeft(static_cast<int>(std::ceil(shown.left())) + 1, static_cast<int>(std::ceil(shown.top())) + 1);
    const QPoint bottomRight(static_cast<int>(std::floor(shown.right())) - 2,
                             static_cast<int>(std::floor(shown.bottom())) - 2);
    if (topLeft.x() <= bottomRight.x() && topLeft.y() <= bottomRight.y()) area += QRect(topLeft, bottomRight);
  }
  return area;
}

void CVelliqorView::drawBackground(QPainter* painter, const QRectF& rect) {
  // A new frame of the camera page repaints its picture alone: the board under it is not filled.
  const QRegion hidden = opaquePictureArea();
  if (hidden.isEmpty()) {
    fillBackground(painter, rect);
    return;
  }
  const QRegion shown = QRegion(painter->worldTransform().mapRect(rect).toAlignedRect()) - hidden;
  if (shown.isEmpty()) return;
  painter->save();
  const QTransform toViewport = painter->worldTransform();
  painter->resetTransform();
  painter->setClipRegion(shown, Qt::IntersectClip);
  painter->setWorldTransform(toViewport);
  fillBackground(painter, rect);
  painter->restore();
}

void CVelliqorView::fillBackground(QPainter* painter, const QRectF& rect) {
  if (seeThrough_) {
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect, Qt::transparent);
    painter->restore();
  }
  if (liveDesktopMode_ && liveDesktopShown_) {
    // Where the desktop cannot show through, the viewport's own colour stands for it.
    if (!seeThrough_) painter->fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
    return;
  }
  if (!seeThrough_) painter->fillRect(rect, QColor(96, 96, 96));
  if (topic_ && paper_) {
    const QRectF page(QPointF(0, 0), QSizeF(paper_->getPaperSize()));
    topic_->drawBackground(painter, rect.intersected(page), paper_, true);
  }
}

void CVelliqorView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fitPaper();
}

bool CVelliqorView::startInkGesture(QMouseEvent* event) {
  if (ink_->isActive()) return true;  // the press of a gesture under way, told twice
  CTool* tool = CVelliqor::getToolManager() ? CVelliqor::getToolManager()->getActiveTool() : nullptr;
  return tool && tool->getName() != QLatin1String("selection") && event->button() == Qt::LeftButton &&
         !isAccessoryItem(itemAt(event->pos())) && ink_->press(*tool, event->pos());
}

void CVelliqorView::mousePressEvent(QMouseEvent* event) {
  if (!startInkGesture(event)) QGraphicsView::mousePressEvent(event);
}

// A quick second touch of a pen starts a stroke (the dots of a colon), not a double click.
void CVelliqorView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!startInkGesture(event)) QGraphicsView::mouseDoubleClickEvent(event);
}

void CVelliqorView::mouseMoveEvent(QMouseEvent* event) {
  if (ink_->isActive()) ink_->move(event->pos());
  else QGraphicsView::mouseMoveEvent(event);
}

void CVelliqorView::mouseReleaseEvent(QMouseEvent* event) {
  if (ink_->isActive() && event->button() == Qt::LeftButton) ink_->release(event->pos());
  else if (!ink_->isActive()) QGraphicsView::mouseReleaseEvent(event);
}

bool CVelliqorView::acceptsDrop(const QMimeData* mime) const {
  return paper_ && mime && (mime->hasText() || mime->hasHtml());
}

void CVelliqorView::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsDrop(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void CVelliqorView::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsDrop(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void CVelliqorView::dropEvent(QDropEvent* event) {
  if (!acceptsDrop(event->mimeData())) {
    event->ignore();
    return;
  }
  boost::shared_ptr<CComponent> text = makeTextComponentFromMime(event->mimeData(), mapToScene(event->pos()));
  if (text && CVelliqor::invokeInsertCommand(text, paper_->getID(), -1)) event->acceptProposedAction();
  else event->ignore();
}
