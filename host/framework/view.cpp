#include "velliqor/view.h"

#include <cmath>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
#include "velliqor/desktopstacking.h"
#include "velliqor/gui.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/toolitem.h"
#include "velliqor/tools.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"

namespace {
// The accessory item that a scene item belongs to (itself or an ancestor).
bool isAccessoryItem(QGraphicsItem* item) {
  for (; item; item = item->parentItem()) {
    if (dynamic_cast<CAbstractToolItem*>(item)) return true;
  }
  return false;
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

CVelliqorView::CVelliqorView(QWidget* parent) : QGraphicsView(parent) {
  setScene(&scene_);
  setAcceptDrops(true);
  setRenderHint(QPainter::Antialiasing, true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selection tool selects with a rubber band; the others draw or erase.
  connect(CControlSignalSource::get(), &CControlSignalSource::signalToolChanged, this, [this] {
    CTool* tool = CVelliqor::getToolManager() ? CVelliqor::getToolManager()->getActiveTool() : nullptr;
    setDragMode(tool && tool->getName() == QLatin1String("selection") ? RubberBandDrag : NoDrag);
  });
  setDragMode(RubberBandDrag);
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
  if (!stacking_ && on) stacking_ = std::make_unique<CDesktopStacking>(window());
  if (stacking_) stacking_->setKeptAbove(on);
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
  viewport()->setAutoFillBackground(!on);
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

void CVelliqorView::drawBackground(QPainter* painter, const QRectF& rect) {
  if (seeThrough_) {
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect, Qt::transparent);
    painter->restore();
  }
  if (liveDesktopMode_ && liveDesktopShown_) {
    if (!seeThrough_) painter->fillRect(rect, QColor(0, 0, 0, 0));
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

CComponent* CVelliqorView::erasableAt(const QPointF& point) const {
  for (QGraphicsItem* item : scene_.items(point, Qt::IntersectsItemShape, Qt::DescendingOrder, transform())) {
    CComponent* component = CComponent::fromGraphicsItem(item);
    // In live-desktop mode the page's pictures are the desktop: writing over them never wipes them.
    if (component && !(liveDesktopMode_ && component->getType() == QLatin1String("image"))) return component;
  }
  return nullptr;
}

void CVelliqorView::mousePressEvent(QMouseEvent* event) {
  CTool* tool = CVelliqor::getToolManager() ? CVelliqor::getToolManager()->getActiveTool() : nullptr;
  if (!tool || tool->getName() == QLatin1String("selection") || event->button() != Qt::LeftButton ||
      isAccessoryItem(itemAt(event->pos()))) {
    QGraphicsView::mousePressEvent(event);
    return;
  }
  const QPointF point = mapToScene(event->pos());
  if (tool->getName() == QLatin1String("eraser")) {
    if (CComponent* component = erasableAt(point)) CVelliqor::invokeRemoveCommand(component->getID());
    return;
  }
  stroking_ = true;
  strokeStart_ = point;
}

void CVelliqorView::mouseMoveEvent(QMouseEvent* event) {
  if (!stroking_) QGraphicsView::mouseMoveEvent(event);
}

void CVelliqorView::mouseReleaseEvent(QMouseEvent* event) {
  if (!stroking_) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  stroking_ = false;
  const QPointF end = mapToScene(event->pos());
  CTool* tool = CVelliqor::getToolManager()->getActiveTool();
  if (!tool || end == strokeStart_ || !CVelliqor::getPrivilegeManager()->isAllowed("tool.insertline")) return;
  boost::shared_ptr<CComponent> line = CComponent::create(QStringLiteral("line"));
  if (!line) return;
  const QPointF middle = (strokeStart_ + end) / 2;
  line->setPropertyValue("position", middle);
  line->setPropertyValue("linestart", strokeStart_ - middle);
  line->setPropertyValue("lineend", end - middle);
  line->setPropertyValue("boundingrect", QRectF(strokeStart_ - middle, end - middle).normalized());
  line->setPropertyValue("linewidth", tool->getToolProperty("linewidth").toDouble() * lpToDp_ / getCurrentScale());
  line->setPropertyValue("linestyle", tool->getToolProperty("linestyle"));
  line->setPropertyValue("pencolor", tool->getToolProperty("pencolor").toString());
  CVelliqor::invokeInsertCommand(line, -1, -1);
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
