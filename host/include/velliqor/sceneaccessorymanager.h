#pragma once
// Scene accessories: registered prototypes of tool items that the user places on the board.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <boost/shared_ptr.hpp>

class CAbstractToolItem;
#include <QGraphicsScene>

class CToolGraphics {
public:
  explicit CToolGraphics(const boost::shared_ptr<CAbstractToolItem>& prototype);
  ~CToolGraphics();
  boost::shared_ptr<CAbstractToolItem> getPrototype() const { return prototype_; }
  QString getName() const;

private:
  boost::shared_ptr<CAbstractToolItem> prototype_;
};

class CSceneAccessoryManager : public QObject {
  Q_OBJECT
public:
  explicit CSceneAccessoryManager(QGraphicsScene* scene);
  ~CSceneAccessoryManager() override;

  enum Result { Registered = 0, NullAccessory = 1, DuplicateName = 2 };
  // 0 on success; the manager keeps the accessory until unregisterAccessory.
  int registerAccessory(const boost::shared_ptr<CToolGraphics>& accessory);
  boost::shared_ptr<CToolGraphics> unregisterAccessory(const QString& name);
  bool isRegistered(const QString& name) const { return accessories_.contains(name); }

  // Places a clone of the prototype on the board; null when unknown or too many are placed.
  CAbstractToolItem* activateAccessory(const QString& name);
  bool canActivateNewAccessory(const QString& name) const;
  // Removes placed items. An item removed while it handles a pointer event is destroyed after
  // that event.
  void deactivateAll(bool animate);
  bool deactivateAccessory(qint64 id);

  QList<CAbstractToolItem*> activeAccessories() const;
  int activeCount(const QString& name) const;

signals:
  void accessoriesChanged();

private:
  void release(const boost::shared_ptr<CAbstractToolItem>& item);
  void releaseLater();

  QPointer<QGraphicsScene> scene_;
  QMap<QString, boost::shared_ptr<CToolGraphics>> accessories_;
  QList<boost::shared_ptr<CAbstractToolItem>> active_;
  QList<boost::shared_ptr<CAbstractToolItem>> released_;
  bool releasePending_ = false;
  qint64 nextId_ = 1;
};
