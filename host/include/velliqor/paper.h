#pragma once
// A page of a topic: a sized sheet with properties and an ordered list of components.
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <boost/shared_ptr.hpp>

class CComponent;
class CTopic;
class QGraphicsScene;

class CPaper {
public:
  explicit CPaper(CTopic* topic);
  ~CPaper();
  CPaper(const CPaper&) = delete;
  CPaper& operator=(const CPaper&) = delete;

  qint64 getID() const { return id_; }
  CTopic* getTopic() const { return topic_; }

  // "fixedsize" (bool), "backgroundbrush" (QBrush) and any other named value.
  QVariant getPropertyValue(const QString& name) const { return properties_.value(name); }
  void setPropertyValue(const QString& name, const QVariant& value);

  QSize getPaperSize() const { return size_; }
  void setPaperSize(const QSize& size);
  // Screen pixels to logical page units: the screen width counts as 7000 units.
  static QSize toLPSize(const QSize& screenSize);
  static double lpPerPixel();

  // Inserts at index (clamped to the list) with the z value; false for an empty pointer or a
  // component that already lies on a page.
  bool insertComponentTo(int index, const boost::shared_ptr<CComponent>& component, double z);
  boost::shared_ptr<CComponent> removeComponent(qint64 id);
  CComponent* getComponent(qint64 id) const;
  boost::shared_ptr<CComponent> getComponentPointer(qint64 id) const;
  int getComponentCount() const { return components_.size(); }
  int getComponentIndex(qint64 id) const;
  QList<boost::shared_ptr<CComponent>> getComponents() const { return components_; }

  // While the page is shown its components' items live in the view's scene.
  void attachToScene(QGraphicsScene* scene);
  void detachFromScene();
  QGraphicsScene* scene() const { return scene_; }

private:
  qint64 id_;
  CTopic* topic_;
  QVariantMap properties_;
  QSize size_;
  QList<boost::shared_ptr<CComponent>> components_;
  QGraphicsScene* scene_ = nullptr;
};
