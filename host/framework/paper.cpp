/*
 * Holds the components of one page, with its size and properties, and mirrors them into a graphics
 * scene while one is attached. The component list is kept with or without a scene; attachToScene
 * adds the items to it and detachFromScene takes them out again. A component's paper_ points back
 * to the paper that holds it and is null otherwise.
 */
#include "velliqor/paper.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QGraphicsScene>

#include "velliqor/component.h"
#include "velliqor/gui.h"
#include "velliqor/velliqor.h"

namespace {
qint64 nextPaperId() {
  static qint64 value = 0;
  return ++value;
}
}  // namespace

CPaper::CPaper(CTopic* topic) : id_(nextPaperId()), topic_(topic) {
  const QRect screen = CVelliqor::getMultiMonitorManager() ? CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1)
                                                           : QRect(0, 0, 1024, 768);
  size_ = toLPSize(screen.size());
  properties_["fixedsize"] = false;
  properties_["backgroundbrush"] = QBrush(Qt::white);
}

// Shared pointers elsewhere may keep components alive, so their back pointers are cleared lest
// they dangle.
CPaper::~CPaper() {
  detachFromScene();
  for (const auto& component : components_) component->paper_ = nullptr;
}

void CPaper::setPropertyValue(const QString& name, const QVariant& value) {
  properties_[name] = value;
  if (scene_) scene_->update();
}

void CPaper::setPaperSize(const QSize& size) {
  size_ = size;
  if (scene_) scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size_)));
}

// The screen width counts as 7000 units: 1400 pixels give 5.0 per pixel. Without a known screen
// the factor is 1.0.
double CPaper::lpPerPixel() {
  const QRect screen = CVelliqor::getMultiMonitorManager() ? CVelliqor::getMultiMonitorManager()->getScreenGeometry(-1)
                                                           : QRect();
  return screen.width() > 0 ? 7000.0 / screen.width() : 1.0;
}

QSize CPaper::toLPSize(const QSize& screenSize) {
  const double factor = lpPerPixel();
  return QSize(qRound(screenSize.width() * factor), qRound(screenSize.height() * factor));
}

// Refuses a component that still sits on a paper; it must be removed there first. A negative index
// appends, and one past the end is clamped: 5 in a list of 3 becomes 3.
bool CPaper::insertComponentTo(int index, const boost::shared_ptr<CComponent>& component, double z) {
  if (!component || component->paper_) return false;
  index = qBound(0, index < 0 ? components_.size() : index, components_.size());
  components_.insert(index, component);
  component->paper_ = this;
  component->graphicsItem()->setZValue(z);
  if (scene_) scene_->addItem(component->graphicsItem());
  return true;
}

boost::shared_ptr<CComponent> CPaper::removeComponent(qint64 id) {
  const int index = getComponentIndex(id);
  if (index < 0) return boost::shared_ptr<CComponent>();
  boost::shared_ptr<CComponent> component = components_.takeAt(index);
  if (scene_) scene_->removeItem(component->graphicsItem());
  component->paper_ = nullptr;
  return component;
}

int CPaper::getComponentIndex(qint64 id) const {
  for (int i = 0; i < components_.size(); ++i) {
    if (components_[i]->getID() == id) return i;
  }
  return -1;
}

CComponent* CPaper::getComponent(qint64 id) const { return getComponentPointer(id).get(); }

boost::shared_ptr<CComponent> CPaper::getComponentPointer(qint64 id) const {
  const int index = getComponentIndex(id);
  return index < 0 ? boost::shared_ptr<CComponent>() : components_[index];
}

void CPaper::attachToScene(QGraphicsScene* scene) {
  if (scene_ == scene) return;
  detachFromScene();
  scene_ = scene;
  if (!scene_) return;
  scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size_)));
  for (const auto& component : components_) scene_->addItem(component->graphicsItem());
}

// A scene deletes the items it still holds when it is destroyed; removeItem gives them back, so
// they stay with their components.
void CPaper::detachFromScene() {
  if (!scene_) return;
  for (const auto& component : components_) scene_->removeItem(component->graphicsItem());
  scene_ = nullptr;
}
