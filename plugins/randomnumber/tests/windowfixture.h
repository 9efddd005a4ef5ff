#pragma once
// A slot machine in a running test host, with pointer and tick helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimeLine>
#include <QTimer>
#include <QTimerEvent>
#include <cmath>
#include <memory>

#include "randgene.h"
#include "sharedinfo.h"
#include "slotsettings.h"
#include "slottest.h"
#include "velliqor/testkit.h"

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_settingsDigit = 0;
    g_bUpdateValue = false;
  }

  // A machine with digits drums (stored in the settings file first), its intro stopped.
  CRandGene& makeWindow(int digits = 3) {
    writeFile(settingsFile(), QStringLiteral("<xml><settings><digit>%1</digit></settings></xml>").arg(digits).toUtf8());
    window = std::make_unique<CRandGene>(nullptr);
    if (auto* intro = window->findChild<QTimeLine*>()) intro->stop();
    return *window;
  }

  void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, p, window->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &event);
  }
  void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
  void drag(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

  // One spin tick, as the 45 ms timer would deliver it.
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(window->isDrumBusy());
      QTimerEvent event(window->spinTimerId());
      QApplication::sendEvent(window.get(), &event);
    }
  }
  // Shown as its trigger shows it: the block names the machine as the screen's holder.
  void showHoldingTheScreen(CSharedInfo& block) {
    block.setMovementType(CRandGene::kToolId);
    window->show();
  }
  // A press and release on the coin tray, which hides the machine.
  void closeFromCoinTray() {
    press(window->closeRect().center());
    release(window->closeRect().center());
    ASSERT_FALSE(window->isVisible());
  }
  // A dialog of the host's main window that has just become the active window.
  void activate(QDialog& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(dialog.isActiveWindow());
  }
  // One expiry of the 300 ms watch timer, delivered only while it runs, as the event loop would.
  void watchTick() {
    QTimer* timer = window->watchTimer();
    if (!timer->isActive()) return;
    QTimerEvent event(timer->timerId());
    QApplication::sendEvent(timer, &event);
  }
  // Ticks until the spin ends; the number of ticks it took.
  int spinToEnd(int limit = 200) {
    int ticks = 0;
    while (window->isDrumBusy() && ticks < limit) {
      tick();
      ++ticks;
    }
    return ticks;
  }
  QString shown() const {
    QString digits;
    window->makeDigiStr(&digits);
    return digits;
  }

  // On-screen points of the machine's parts.
  QPoint pivot() const { return window->origin() + window->computeRotateAxis(); }
  QPoint onLever(QPoint leverPoint) const {
    QTransform t = window->getTransformMatrix();
    t.rotate(350);
    return t.map(leverPoint);
  }
  QPoint armPoint() const { return onLever(QPoint(0, -40)); }
  QPoint hubPoint() const { return onLever(QPoint(0, 0)); }
  QPoint facePoint() const { return window->facePolygon().boundingRect().center(); }
  // Inside the case, outside the face and every button.
  QPoint casePoint() const { return window->origin() + QPoint(60, 110); }
  // Where the pointer stands at a given angle from the pivot (0 straight above, growing to the left).
  QPoint atAngle(double degrees, double radius = 1000) const {
    const double r = degrees * 3.14159265359 / 180.0;
    return pivot() - QPoint(int(std::lround(radius * std::sin(r))), int(std::lround(radius * std::cos(r))));
  }

  CHostTestKit kit;
  std::unique_ptr<CRandGene> window;
};
