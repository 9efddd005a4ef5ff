#pragma once
// Page content: image, line and text components with named properties, drawn in the view's scene.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>

class QGraphicsItem;
class CPaper;

class CComponent {
public:
  using Factory = std::function<boost::shared_ptr<CComponent>()>;

  // A new component of a registered type ("image", "line", "text"); empty for an unknown type.
  static boost::shared_ptr<CComponent> create(const QString& type);
  static void registerPrototype(const QString& type, Factory factory);
  // False when no such type was registered.
  static bool removePrototype(const QString& type);
  // Restores the built-in types (host start and tests).
  static void registerBuiltinPrototypes();

  // Scale of the display in dots per logical dot (1.0 unless the host runs scaled).
  static double dpiScale();
  static void setDpiScale(double scale);

  explicit CComponent(const QString& type);
  virtual ~CComponent();
  CComponent(const CComponent&) = delete;
  CComponent& operator=(const CComponent&) = delete;

  qint64 getID() const { return id_; }
  QString getType() const { return type_; }

  QVariant getPropertyValue(const QString& name) const { return properties_.value(name); }
  QStringList getPropertyNames() const { return properties_.keys(); }
  // Sets a property directly, without an undo step.
  virtual void setPropertyValue(const QString& name, const QVariant& value);

  // A new component of the same type and properties (fresh id).
  boost::shared_ptr<CComponent> clone() const;

  // The scene item that draws the component.
  QGraphicsItem* graphicsItem() const;
  CPaper* getPaper() const { return paper_; }
  // The component that a scene item draws (null for other items).
  static CComponent* fromGraphicsItem(const QGraphicsItem* item);

private:
  friend class CPaper;
  class Item;

  qint64 id_;
  QString type_;
  QVariantMap properties_;
  std::unique_ptr<Item> item_;
  CPaper* paper_ = nullptr;
};
