/*
 * Keeps each board component as a set of named properties and draws it through a private graphics
 * item that holds no drawing data of its own. Callers get components by type name from a
 * process-wide factory table, which the built-in types enter no later than the first create().
 * Setting a property refreshes the item, and the next paint reads the properties again, so the two
 * need no further syncing. The item also leads back to its component, which lets code that finds
 * items in a scene reach the properties.
 */
#include "velliqor/component.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QLineF>
#include <QMap>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTextDocument>

#include "velliqor/inkstroke.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"

namespace {
// A function-local static is built at its first use, so a prototype can be registered even while
// other statics are still being initialised.
QMap<QString, CComponent::Factory>& prototypes() {
  static QMap<QString, CComponent::Factory> value;
  return value;
}
double& dpi() {
  static double value = 1.0;
  return value;
}
// Counts up before returning, so the first id is 1 and a clone gets an id of its own.
qint64 nextId() {
  static qint64 value = 0;
  return ++value;
}
QPointF pointOf(const QVariant& value) { return value.toPointF(); }
}  // namespace

// Draws a component from its properties: "position", "boundingrect" (relative to the position),
// and per type "imagepixmap"; "linestart", "lineend", "linewidth", "linestyle", "pencolor"; "text"
// or "html"; ink strokes (inkstroke.h).
class CComponent::Item : public QGraphicsItem {
public:
  explicit Item(CComponent* component) : component_(component) {
    setFlag(QGraphicsItem::ItemIsSelectable, true);
  }

  CComponent* component() const { return component_; }

  QRectF boundingRect() const override {
    QRectF rect = component_->getPropertyValue("boundingrect").toRectF();
    if (component_->getType() == QLatin1String("line")) {
      const QLineF line(pointOf(component_->getPropertyValue("linestart")),
                        pointOf(component_->getPropertyValue("lineend")));
      // The round cap reaches half the pen width past each end, and one unit is added as margin.
      // Width 4 gives 3, so a line from (0,0) to (10,0) with a null "boundingrect" yields a
      // rectangle at (-3,-3), 16 by 6. normalized() below is needed for lines drawn leftwards or
      // upwards.
      const double half = component_->getPropertyValue("linewidth").toDouble() / 2 + 1;
      rect = rect.united(QRectF(line.p1(), line.p2()).normalized()).adjusted(-half, -half, half, half);
    }
    return rect;
  }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const QString type = component_->getType();
    const QRectF rect = component_->getPropertyValue("boundingrect").toRectF();
    if (type == QLatin1String("image")) {
      const QPixmap pixmap = component_->getPropertyValue("imagepixmap").value<QPixmap>();
      if (!pixmap.isNull()) painter->drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
    } else if (type == QLatin1String("line")) {
      QColor colour(component_->getPropertyValue("pencolor").toString());
      if (!colour.isValid()) colour = Qt::black;
      QPen pen(colour, component_->getPropertyValue("linewidth").toDouble());
      const QVariant style = component_->getPropertyValue("linestyle");
      if (style.isValid()) pen.setStyle(static_cast<Qt::PenStyle>(style.toInt()));
      pen.setCapStyle(Qt::RoundCap);
      painter->setPen(pen);
      painter->drawLine(QLineF(pointOf(component_->getPropertyValue("linestart")),
                               pointOf(component_->getPropertyValue("lineend"))));
    } else if (type == QLatin1String(velliqor::kInkStrokeType)) {
      velliqor::paintInkStroke(painter, *component_);
    } else if (type == QLatin1String("text")) {
      QTextDocument document;
      const QString html = component_->getPropertyValue("html").toString();
      // Non-empty "html" wins; "text" is read only without it.
      if (!html.isEmpty()) document.setHtml(html);
      else document.setPlainText(component_->getPropertyValue("text").toString());
      // Text keeps its screen size on the page: page units are finer than pixels.
      const double scale = CPaper::lpPerPixel();
      // Restored after drawing, so that the selection frame below is not shifted and scaled with
      // the text.
      painter->save();
      painter->translate(rect.topLeft());
      painter->scale(scale, scale);
      document.drawContents(painter);
      painter->restore();
    }
    if (isSelected()) {
      // Width 0 makes a cosmetic pen, one pixel wide at any zoom.
      painter->setPen(QPen(Qt::blue, 0, Qt::DashLine));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(boundingRect());
    }
  }

  void refresh() {
    prepareGeometryChange();
    setPos(pointOf(component_->getPropertyValue("position")));
    update();
  }

private:
  CComponent* component_;
};

void CComponent::registerBuiltinPrototypes() {
  for (const char* type : {"image", "line", "text", velliqor::kInkStrokeType}) {
    const QString name = QString::fromLatin1(type);
    registerPrototype(name, [name] { return boost::shared_ptr<CComponent>(new CComponent(name)); });
  }
}

boost::shared_ptr<CComponent> CComponent::create(const QString& type) {
  // The static's initialiser registers the built-ins once, at the first call, so create() also
  // works when nobody registered them before. A type removed after that stays removed until
  // someone registers it again, and create() then returns a null pointer for it.
  static const bool builtins = (registerBuiltinPrototypes(), true);
  (void)builtins;
  auto it = prototypes().constFind(type);
  if (it == prototypes().constEnd()) return boost::shared_ptr<CComponent>();
  return it.value()();
}

void CComponent::registerPrototype(const QString& type, Factory factory) { prototypes()[type] = std::move(factory); }

bool CComponent::removePrototype(const QString& type) {
  CHostJournal::record("removePrototype " + type);
  return prototypes().remove(type) > 0;
}

double CComponent::dpiScale() { return dpi(); }
void CComponent::setDpiScale(double scale) { dpi() = scale; }

CComponent::CComponent(const QString& type) : id_(nextId()), type_(type), item_(new Item(this)) {
  properties_["position"] = QPointF();
  properties_["boundingrect"] = QRectF();
}

CComponent::~CComponent() = default;

void CComponent::setPropertyValue(const QString& name, const QVariant& value) {
  properties_[name] = value;
  item_->refresh();
}

// The copy has its own id and item. Its properties are assigned in one go, past
// setPropertyValue(), so the item has to be refreshed by hand to take over the position.
boost::shared_ptr<CComponent> CComponent::clone() const {
  boost::shared_ptr<CComponent> copy(new CComponent(type_));
  copy->properties_ = properties_;
  copy->item_->refresh();
  return copy;
}

QGraphicsItem* CComponent::graphicsItem() const { return item_.get(); }

// Gives null for a null pointer and for items that are not drawn by a component.
CComponent* CComponent::fromGraphicsItem(const QGraphicsItem* item) {
  auto* componentItem = dynamic_cast<const Item*>(item);
  return componentItem ? componentItem->component() : nullptr;
}
