/*
 * Keeps tool prototypes under their names and puts clones of them on a scene. A clone is held in
 * active_ while it is in use; deactivating moves it to released_, which a zero-delay timer empties
 * later. The scene gets raw pointers while the shared pointers here keep ownership, so an item has
 * to leave the scene before its last reference goes.
 */
#include "velliqor/sceneaccessorymanager.h"

#include <QGraphicsScene>
#include <QTimer>

#include "velliqor/journal.h"
#include "velliqor/toolitem.h"

CToolGraphics::CToolGraphics(const boost::shared_ptr<CAbstractToolItem>& prototype) : prototype_(prototype) {}
CToolGraphics::~CToolGraphics() = default;
QString CToolGraphics::getName() const { return prototype_ ? prototype_->getToolName() : QString(); }

CSceneAccessoryManager::CSceneAccessoryManager(QGraphicsScene* scene) : scene_(scene) {}

CSceneAccessoryManager::~CSceneAccessoryManager() {
  // QGraphicsScene deletes the items it still holds when it is destroyed, so each clone is taken
  // off first; otherwise both the scene and the shared pointer could delete it.
  for (const auto& item : active_) {
    if (item->scene()) item->scene()->removeItem(item.get());
  }
  active_.clear();
  released_.clear();
  accessories_.clear();
}

int CSceneAccessoryManager::registerAccessory(const boost::shared_ptr<CToolGraphics>& accessory) {
  if (!accessory || !accessory->getPrototype()) return NullAccessory;
  const QString name = accessory->getName();
  CHostJournal::record("registerAccessory " + name);
  if (accessories_.contains(name)) return DuplicateName;
  accessories_.insert(name, accessory);
  emit accessoriesChanged();
  return Registered;
}

boost::shared_ptr<CToolGraphics> CSceneAccessoryManager::unregisterAccessory(const QString& name) {
  CHostJournal::record("unregisterAccessory " + name);
  // take gives an empty pointer for an unknown name, and then no signal goes out. Clones that are
  // already on the scene stay active.
  boost::shared_ptr<CToolGraphics> accessory = accessories_.take(name);
  if (accessory) emit accessoriesChanged();
  return accessory;
}

int CSceneAccessoryManager::activeCount(const QString& name) const {
  int count = 0;
  for (const auto& item : active_) count += item->getToolName() == name ? 1 : 0;
  return count;
}

bool CSceneAccessoryManager::canActivateNewAccessory(const QString& name) const {
  const boost::shared_ptr<CToolGraphics> accessory = accessories_.value(name);
  if (!accessory) return false;
  // With a limit of 1 and one active clone of that name the test is 1 < 1, so the next one has to
  // wait for a deactivation.
  return activeCount(name) < accessory->getPrototype()->getMaxNumberOfAllowedTools();
}

CAbstractToolItem* CSceneAccessoryManager::activateAccessory(const QString& name) {
  if (!canActivateNewAccessory(name)) return nullptr;
  boost::shared_ptr<CAbstractToolItem> item = accessories_.value(name)->getPrototype()->clone();
  if (!item || !scene_) return nullptr;
  CHostJournal::record("activateAccessory " + name);
  // deactivateAccessory finds the item by this id. Id and handles are set before addItem, so the
  // scene never paints or sends events to a half-prepared item.
  item->setID(nextId_++);
  item->setZValue(1e6);  // above the page's components
  item->initializeHandles();
  scene_->addItem(item.get());
  active_.append(item);
  emit accessoriesChanged();
  return item.get();
}

void CSceneAccessoryManager::deactivateAll(bool) {
  CHostJournal::record("deactivateAll");
  // The loop runs over a copy with active_ already empty, so code that reacts to an item leaving
  // the scene cannot disturb it.
  const auto items = active_;
  active_.clear();
  for (const auto& item : items) release(item);
  if (!items.isEmpty()) emit accessoriesChanged();
}

bool CSceneAccessoryManager::deactivateAccessory(qint64 id) {
  CHostJournal::record(QStringLiteral("deactivateAccessory %1").arg(id));
  for (int i = 0; i < active_.size(); ++i) {
    if (active_[i]->getID() != id) continue;
    const boost::shared_ptr<CAbstractToolItem> item = active_.takeAt(i);
    release(item);
    emit accessoriesChanged();
    return true;
  }
  return false;
}

QList<CAbstractToolItem*> CSceneAccessoryManager::activeAccessories() const {
  QList<CAbstractToolItem*> items;
  for (const auto& item : active_) items.append(item.get());
  return items;
}

void CSceneAccessoryManager::release(const boost::shared_ptr<CAbstractToolItem>& item) {
  if (item->scene()) item->scene()->removeItem(item.get());
  // The item may be in the middle of its own event handling: free it once control is back in the
  // event loop.
  released_.append(item);
  releaseLater();
}

void CSceneAccessoryManager::releaseLater() {
  // One timer serves all releases made before it fires: three items released in one event are
  // freed together. With this as context object, the timer call is dropped if the manager is
  // destroyed first.
  if (releasePending_) return;
  releasePending_ = true;
  QTimer::singleShot(0, this, [this] {
    releasePending_ = false;
    released_.clear();
  });
}
