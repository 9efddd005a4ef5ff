/*
 * Sets up a host with the set square registered and turns gestures given in item or scene
 * coordinates into Qt events. Scene gestures share the remembered press point and view gestures
 * the remembered button state, so a press must come before its moves and its release. Both kinds
 * use the item only before the event is delivered, which lets a release close it.
 */
#include "testsupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QTransform>

#include "velliqor/document.h"
#include "velliqor/journal.h"
#include "velliqor/sceneaccessorymanager.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"
#include "velliqor/workspace.h"

QPointF turnedAboutPivot(const CDizuvururuItem& item, const QPointF& itemPoint, double ccwDegrees) {
  const QPointF pivot = item.mapToScene(QPointF(0, 0));
  QTransform turn;
  // QTransform applies the step added last first: the point is shifted so that the pivot is the
  // origin, turned, and shifted back. With the pivot at (100, 100), the scene point (200, 100)
  // turned by 90 goes to (100, 0), straight up on screen.
  turn.translate(pivot.x(), pivot.y());
  turn.rotate(-ccwDegrees);  // y grows downward: a counterclockwise turn on screen is negative
  turn.translate(-pivot.x(), -pivot.y());
  return turn.map(item.mapToScene(itemPoint));
}

SetSquareTest::SetSquareTest() : kit(new CHostTestKit) {
  // The host must be running before this lookup. The manager can be null, and then nothing is
  // registered.
  if (CSceneAccessoryManager* accessories = manager()) {
    const boost::shared_ptr<CAbstractToolItem> prototype(new CDizuvururuItem);
    accessories->registerAccessory(boost::shared_ptr<CToolGraphics>(new CToolGraphics(prototype)));
  }
}

SetSquareTest::~SetSquareTest() {
  if (CSceneAccessoryManager* accessories = manager()) {
    // Placed items are closed before their accessory is unregistered. The destructor's body runs
    // before its members go, so kit still keeps the host alive, also for the events processed
    // last.
    accessories->deactivateAll(false);
    accessories->unregisterAccessory("dizuvururu");
  }
  CHostTestKit::processEvents();
}

// Gives null when the activated item is not a set square. The manager is not checked here, so
// scene accessories must be enabled.
CDizuvururuItem* SetSquareTest::place() {
  return dynamic_cast<CDizuvururuItem*>(manager()->activateAccessory("dizuvururu"));
}

CSceneAccessoryManager* SetSquareTest::manager() const { return CVelliqor::getSceneAccessoryManager(); }
CPaper* SetSquareTest::page() const { return CVelliqor::getWorkspace()->getCurrentPaper(); }
QUndoStack* SetSquareTest::undoStack() const { return CVelliqor::getWorkspace()->getCurrentDocument()->undoStack(); }

QStringList SetSquareTest::journalOf(const QString& prefix) const {
  QStringList entries;
  for (const QString& entry : kit->journal()) {
    if (entry.startsWith(prefix)) entries << entry;
  }
  return entries;
}

void SetSquareTest::sendScene(CDizuvururuItem* item, QEvent::Type type, const QPointF& scenePoint) {
  QGraphicsSceneMouseEvent event(type);
  event.setScenePos(scenePoint);
  event.setPos(item->mapFromScene(scenePoint));
  // Names the button that changed, none for a move, while the next line gives the buttons still
  // held after the event.
  event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
  event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
  // Carries the press point in scene coordinates, which stay fixed while the item moves, turns or
  // resizes.
  event.setButtonDownScenePos(Qt::LeftButton, pressScene_);
  QCoreApplication::sendEvent(item->scene(), &event);
}

void SetSquareTest::press(CDizuvururuItem* item, const QPointF& itemPoint) {
  // Stored before sending, because the press event itself carries it too.
  pressScene_ = item->mapToScene(itemPoint);
  sendScene(item, QEvent::GraphicsSceneMousePress, pressScene_);
}
void SetSquareTest::moveTo(CDizuvururuItem* item, const QPointF& scenePoint) {
  sendScene(item, QEvent::GraphicsSceneMouseMove, scenePoint);
}
void SetSquareTest::moveToItemPoint(CDizuvururuItem* item, const QPointF& itemPoint) {
  moveTo(item, item->mapToScene(itemPoint));
}
void SetSquareTest::release(CDizuvururuItem* item, const QPointF& scenePoint) {
  sendScene(item, QEvent::GraphicsSceneMouseRelease, scenePoint);
}

void SetSquareTest::sendView(CDizuvururuItem* item, QEvent::Type type, const QPointF& itemPoint) {
  CVelliqorView* view = CVelliqor::getView();
  // Rounds to a whole pixel, so results can differ slightly from those of scene events.
  const QPoint pixel = view->mapFromScene(item->mapToScene(itemPoint));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // Updated before the event is built; moves in between leave it alone and so report the button as
  // held.
  if (type == QEvent::MouseButtonPress) viewButtons_ = Qt::LeftButton;
  if (type == QEvent::MouseButtonRelease) viewButtons_ = Qt::NoButton;
  QMouseEvent event(type, pixel, view->viewport()->mapToGlobal(pixel), button, viewButtons_, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &event);
}

void SetSquareTest::viewPress(CDizuvururuItem* item, const QPointF& p) { sendView(item, QEvent::MouseButtonPress, p); }
void SetSquareTest::viewMove(CDizuvururuItem* item, const QPointF& p) { sendView(item, QEvent::MouseMove, p); }
void SetSquareTest::viewRelease(CDizuvururuItem* item, const QPointF& p) { sendView(item, QEvent::MouseButtonRelease, p); }
