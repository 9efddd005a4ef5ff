#pragma once
// The whiteboard's main window: menus with the registered actions, tools, undo and redo, the
// language switch, the strip of external devices, the list of topics and the board view.
#include <QMainWindow>
#include <QMap>
#include <memory>

class CDesktopStacking;
class CPluginManagerEx;
class CVelliqorCore;
class QLabel;
class QListWidget;
class QMenu;
class QToolBar;

class CMainWindow : public QMainWindow {
  Q_OBJECT
public:
  CMainWindow(CVelliqorCore& core, CPluginManagerEx& plugins);
  ~CMainWindow() override;

  QMenu* menuFor(const QString& menuId) const { return menus_.value(menuId); }

private:
  void buildMenus();
  void rebuildMenu(const QString& menuId);
  void rebuildDevices();
  void rebuildTopics();
  void retitle();
  void relabelHistory();
  void selectTopicRow(int row);
  void closePage();
  void showPageNumber();

  CVelliqorCore& core_;
  CPluginManagerEx& plugins_;
  QMap<QString, QMenu*> menus_;
  QMenu* editMenu_ = nullptr;
  QAction* closePage_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QMap<QString, QAction*> toolEntries_;  // by tool name
  QMenu* languageMenu_ = nullptr;
  QMenu* aboutMenu_ = nullptr;
  QToolBar* tools_ = nullptr;
  QToolBar* devices_ = nullptr;
  QListWidget* topics_ = nullptr;
  QLabel* pageNumber_ = nullptr;
  std::unique_ptr<CDesktopStacking> stacking_;
};
