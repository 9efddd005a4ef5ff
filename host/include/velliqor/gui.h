#pragma once
// GUI services of the host: main window, screens, dialog parents, modal blocks, picture buttons.
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QWidget>

class CGUIManager {
public:
  QWidget* getMainWindow() const { return mainWindow_; }
  void setMainWindow(QWidget* window) { mainWindow_ = window; }

private:
  QPointer<QWidget> mainWindow_;
};

class CMultiMonitor {
public:
  // Geometry of a screen (-1: the screen of the main window, else the primary one), with Qt's
  // inclusive right and bottom.
  QRect getScreenGeometry(int screen) const;
  int screenCount() const;
  // Test switch: answer this geometry for every screen (a null rectangle ends the override).
  void setScreenGeometryOverride(const QRect& geometry) { override_ = geometry; }

private:
  QRect override_;
};

// Parent for plug-in dialogs: the active modal dialog of the host, else the main window.
class CTopLevelWidgetParentHelper {
public:
  static CTopLevelWidgetParentHelper* get();
  QWidget* getCurrentParent() const;

private:
  CTopLevelWidgetParentHelper() = default;
};

// Held while a plug-in runs a modal dialog, so that the host can tell that one is open (nestable).
class CModalBlock {
public:
  CModalBlock();
  ~CModalBlock();
  CModalBlock(const CModalBlock&) = delete;
  CModalBlock& operator=(const CModalBlock&) = delete;
  static bool isBlocked();
  static int depth();
};

// A flat button that shows a picture: normal, hovered and pressed looks made from one pixmap.
class CIconButton : public QPushButton {
  Q_OBJECT
public:
  CIconButton(const QPixmap& pixmap, QWidget* parent);
  void setUpIconsFromPixmap(const QPixmap& pixmap);
  QPixmap pixmap() const { return pixmap_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap pixmap_;
  QPixmap hovered_;
  QPixmap pressed_;
};
