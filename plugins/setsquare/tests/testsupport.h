#pragma once
// A running host with the set square registered as an accessory, and pointer gestures on a
// placed set square: scene events at item points, or real mouse events on the board view.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPointF>
#include <QStringList>
#include <memory>

#include "dizuvururuitem.h"
#include "velliqor/testkit.h"

class CSceneAccessoryManager;
class CPaper;
class QUndoStack;

// The scene point of an item point turned about the item's origin by degrees counterclockwise on
// screen.
QPointF turnedAboutPivot(const CDizuvururuItem& item, const QPointF& itemPoint, double ccwDegrees);

class SetSquareTest : public ::testing::Test {
protected:
  SetSquareTest();
  ~SetSquareTest() override;

  // Places one more set square through the host, as the menu action does.
  CDizuvururuItem* place();
  CSceneAccessoryManager* manager() const;
  CPaper* page() const;
  QUndoStack* undoStack() const;
  // Journal entries that start with the prefix.
  QStringList journalOf(const QString& prefix) const;

  // Scene events: press at an item point, move and release at scene points.
  void press(CDizuvururuItem* item, const QPointF& itemPoint);
  void moveTo(CDizuvururuItem* item, const QPointF& scenePoint);
  void moveToItemPoint(CDizuvururuItem* item, const QPointF& itemPoint);
  void release(CDizuvururuItem* item, const QPointF& scenePoint);

  // Real mouse events on the board view's viewport at the pixel showing an item point.
  void viewPress(CDizuvururuItem* item, const QPointF& itemPoint);
  void viewMove(CDizuvururuItem* item, const QPointF& itemPoint);
  void viewRelease(CDizuvururuItem* item, const QPointF& itemPoint);

  std::unique_ptr<CHostTestKit> kit;

private:
  void sendScene(CDizuvururuItem* item, QEvent::Type type, const QPointF& scenePoint);
  void sendView(CDizuvururuItem* item, QEvent::Type type, const QPointF& itemPoint);
  QPointF pressScene_;
  Qt::MouseButtons viewButtons_ = Qt::NoButton;
};
