// Small host services: privileges, selection, grid.
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QtMath>

#include "velliqor/component.h"
#include "velliqor/gridhelper.h"
#include "velliqor/journal.h"
#include "velliqor/privilegemanager.h"
#include "velliqor/selectionmanager.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

// Only refusals are stored: allowing a name just deletes its entry, so repeating either call
// changes nothing.
void CPrivilegeManager::setAllowed(const QString& name, bool allowed) {
  if (allowed) refused_.remove(name);
  else refused_.insert(name);
}

namespace {
// Calls visit for the scene items that belong to a component. Without a view or a scene it visits
// nothing, and the selection methods below then give an empty rectangle or a count of 0.
template <typename Visit>
void forEachComponentItem(Visit visit) {
  CVelliqorView* view = CVelliqor::getView();
  if (!view || !view->scene()) return;
  for (QGraphicsItem* item : view->scene()->items()) {
    if (CComponent::fromGraphicsItem(item)) visit(item);
  }
}
}  // namespace

void CSelectionManager::selectAll(bool notify) {
  CHostJournal::record("selectAll");
  forEachComponentItem([](QGraphicsItem* item) { item->setSelected(true); });
  if (notify && CVelliqor::getView()) CVelliqor::getView()->viewport()->update();
}

void CSelectionManager::clearSelection() {
  CHostJournal::record("clearSelection");
  forEachComponentItem([](QGraphicsItem* item) { item->setSelected(false); });
}

QRectF CSelectionManager::selectedItemsRect() const {
  QRectF rect;
  forEachComponentItem([&rect](QGraphicsItem* item) {
    // united returns the other rectangle when one is null, so the empty start value does not pull
    // the scene's origin into the result.
    if (item->isSelected()) rect = rect.united(item->sceneBoundingRect());
  });
  return rect;
}

int CSelectionManager::selectedCount() const {
  int count = 0;
  forEachComponentItem([&count](QGraphicsItem* item) { count += item->isSelected() ? 1 : 0; });
  return count;
}

namespace {
struct Grid {
  double spacing = 100.0;
  bool snap = false;
};
// The one grid state that the CGridHelper functions below share, created at first use.
Grid& grid() {
  static Grid value;
  return value;
}
}  // namespace

QPointF CGridHelper::snapToAnyIntersection(const QPointF& point, bool onlyWhenShown) {
  if (onlyWhenShown && !grid().snap) return point;
  const double s = grid().spacing;
  // A spacing of zero or less leaves the point as it is, which also keeps the divisions below
  // defined.
  if (s <= 0) return point;
  // Each coordinate goes to the nearest multiple of the spacing: with 100, (149, 151) becomes
  // (100, 200).
  return QPointF(qRound(point.x() / s) * s, qRound(point.y() / s) * s);
}

double CGridHelper::gridSpacing() { return grid().spacing; }
void CGridHelper::setGridSpacing(double spacing) { grid().spacing = spacing; }
bool CGridHelper::isSnapEnabled() { return grid().snap; }
void CGridHelper::setSnapEnabled(bool on) { grid().snap = on; }
