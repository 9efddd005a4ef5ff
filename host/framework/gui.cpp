/*
 * Works out screen geometry, picks the parent for top-level windows, counts nested modal blocks
 * and draws icon buttons. The parent is the active modal widget if there is one, otherwise the
 * main window, or null without a GUI manager. Modal blocks share one counter, raised by the
 * constructor and lowered by the destructor, so blocking ends when the last block is gone.
 */
#include "velliqor/gui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "velliqor/velliqor.h"

QRect CMultiMonitor::getScreenGeometry(int screen) const {
  // A non-null override answers for every index, and screenCount() then reports 1. Otherwise an
  // index outside the list, such as -1, falls back to the main window's screen, then the primary
  // one.
  if (!override_.isNull()) return override_;
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screen >= 0 && screen < screens.size()) return screens[screen]->geometry();
  QScreen* chosen = QGuiApplication::primaryScreen();
  if (QWidget* main = CVelliqor::getGUIManager() ? CVelliqor::getGUIManager()->getMainWindow() : nullptr) {
    if (main->screen()) chosen = main->screen();
  }
  return chosen ? chosen->geometry() : QRect(0, 0, 1024, 768);
}

int CMultiMonitor::screenCount() const { return override_.isNull() ? QGuiApplication::screens().size() : 1; }

CTopLevelWidgetParentHelper* CTopLevelWidgetParentHelper::get() {
  static CTopLevelWidgetParentHelper helper;
  return &helper;
}

QWidget* CTopLevelWidgetParentHelper::getCurrentParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return CVelliqor::getGUIManager() ? CVelliqor::getGUIManager()->getMainWindow() : nullptr;
}

namespace {
int& modalDepth() {
  static int value = 0;
  return value;
}
}  // namespace

CModalBlock::CModalBlock() { ++modalDepth(); }
CModalBlock::~CModalBlock() { --modalDepth(); }
bool CModalBlock::isBlocked() { return modalDepth() > 0; }
int CModalBlock::depth() { return modalDepth(); }

CIconButton::CIconButton(const QPixmap& pixmap, QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setAttribute(Qt::WA_Hover, true);
  setUpIconsFromPixmap(pixmap);
}

void CIconButton::setUpIconsFromPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  hovered_ = pixmap;
  pressed_ = pixmap;
  if (!pixmap.isNull()) {
    QPainter hover(&hovered_);
    // SourceAtop keeps the icon's own alpha, so transparent areas stay clear. White at alpha 60 of
    // 255 lifts an opaque channel of 100 to about 136; the black below lowers it to about 76.
    hover.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    hover.fillRect(hovered_.rect(), QColor(255, 255, 255, 60));
    QPainter press(&pressed_);
    press.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    press.fillRect(pressed_.rect(), QColor(0, 0, 0, 60));
  }
  update();
}

void CIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPixmap& shown = isDown() ? pressed_ : (underMouse() ? hovered_ : pixmap_);
  if (!shown.isNull()) painter.drawPixmap(rect(), shown);
}
