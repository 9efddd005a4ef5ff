#include "velliqor/view.h"

#include <cmath>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

#include "velliqor/component.h"
#include "velliqor/controlsignalsource.h"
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
  if (paper_) paper_->detachFromScene();
  for (QGraphicsItem* item : scene_.items()) {
    if (!item->parentItem()) scene_.removeItem(item);
  }
}

void CVelliqorView::setLiveDesktopMode(bool on, bool) {
  CHostJournal::record(QStringLiteral("setLiveDesktopMode %1").arg(on ? 1 : 0));
  liveDesktopMode_ = on;
  if (!on) liveDesktopShown_ = false;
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

void CVelliqorView::showPaper(CTopic* topic, CPaper* paper) {
  if (paper_ != paper && paper_) paper_->detachFromScene();
  topic_ = topic;
  paper_ = paper;
  if (paper_) paper_->attachToScene(&scene_);
  fitPaper();
  viewport()->update();
}

void CVelliqorView::fitPaper() {
  if (paper_) fitInView(QRectF(QPointF(0, 0), QSizeF(paper_->getPaperSize())), Qt::KeepAspectRatio);
}

void CVelliqorView::drawBackground(QPainter* painter, const QRectF& rect) {
  if (liveDesktopMode_ && liveDesktopShown_) {
    painter->fillRect(rect, QColor(0, 0, 0, 0));
    return;
  }
  painter->fillRect(rect, QColor(96, 96, 96));
  if (topic_ && paper_) {
    const QRectF page(QPointF(0, 0), QSizeF(paper_->getPaperSize()));
    topic_->drawBackground(painter, rect.intersected(page), paper_, true);
  }
}

void CVelliqorView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fitPaper();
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
    if (CComponent* component = CComponent::fromGraphicsItem(scene_.itemAt(point, transform()))) {
      CVelliqor::invokeRemoveCommand(component->getID());
    }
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
