#pragma once
// The running host: owns every service that CVelliqor hands out. The application and the test kit
// each create one; CVelliqor answers from the one that lives.
#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class CActionManager;
class CGUIManager;
class CImeRecognizerManager;
class CMultiMonitor;
class CPrivilegeManager;
class CRecognizerManager;
class CSceneAccessoryManager;
class CSelectionManager;
class CToolManager;
class CVelliqorView;
class CWorkspace;
class IExternalDeviceProvider;

struct CHostOptions {
  bool withWhiteboardTopic = true;
  bool withSceneAccessories = true;
  // Folder of the host resources; empty: $VELLIQOR_RESOURCE_DIR, else <program folder>/../share/velliqor.
  QString resourceFolder;
};

class CVelliqorCore : public QObject {
  Q_OBJECT
public:
  explicit CVelliqorCore(const CHostOptions& options = CHostOptions());
  ~CVelliqorCore() override;

  static CVelliqorCore* instance();

  CActionManager* actionManager() const { return actions_.get(); }
  CGUIManager* guiManager() const { return gui_.get(); }
  CVelliqorView* view() const;
  CWorkspace* workspace() const { return workspace_.get(); }
  CToolManager* toolManager() const { return tools_.get(); }
  CMultiMonitor* multiMonitor() const { return monitors_.get(); }
  CRecognizerManager* recognizerManager() const { return recognizers_.get(); }
  CImeRecognizerManager* imeRecognizerManager() const { return imeRecognizers_.get(); }
  CPrivilegeManager* privilegeManager() const { return privileges_.get(); }
  CSelectionManager* selectionManager() const { return selection_.get(); }
  CSceneAccessoryManager* sceneAccessoryManager() const;
  // Test switch: a host without scene accessories answers null for the manager.
  void setSceneAccessoriesEnabled(bool on) { accessoriesEnabled_ = on; }

  QString resourceFolder() const { return resourceFolder_; }

  // Menus: the ids the host shows, and the actions placed under each.
  void declareMenu(const QString& menuId);
  bool hasMenu(const QString& menuId) const { return menus_.contains(menuId); }
  QStringList menuIds() const { return menuOrder_; }
  QStringList actionsUnder(const QString& menuId) const { return menus_.value(menuId); }
  bool addActionToMenuUnder(const QString& menuId, const QString& actionName);

  void addExternalDevice(IExternalDeviceProvider* provider);
  void removeExternalDevice(IExternalDeviceProvider* provider);
  QList<IExternalDeviceProvider*> externalDevices() const { return devices_; }

  // Language switch: writes the host setting "locale" and emits the language signal. When the
  // settings file cannot be written, the user is told (the language holds until the host ends) and
  // the answer is false.
  bool setLanguage(const QString& locale);
  // The language chosen: the host setting, or the one chosen in this process that could not be saved.
  static QString currentLocaleSetting();
  // Emits the language signal for the language in force (at start, once the plug-ins are set up).
  void announceLanguage();

  // Ends the host in an order that lets plug-in objects still call it: documents first (topics
  // send their last requests), then accessories and actions.
  void shutDownDocuments();

protected:
  // Tells plug-ins when a dialog shows or hides while the board is in live-desktop mode.
  bool eventFilter(QObject* watched, QEvent* event) override;

signals:
  void menuChanged(const QString& menuId);
  void externalDevicesChanged();

private:
  void registerBuiltinActions();

  QString resourceFolder_;
  bool accessoriesEnabled_ = true;
  std::unique_ptr<CGUIManager> gui_;
  std::unique_ptr<CMultiMonitor> monitors_;
  std::unique_ptr<CPrivilegeManager> privileges_;
  std::unique_ptr<CSelectionManager> selection_;
  std::unique_ptr<CRecognizerManager> recognizers_;
  std::unique_ptr<CImeRecognizerManager> imeRecognizers_;
  std::unique_ptr<CToolManager> tools_;
  std::unique_ptr<CActionManager> actions_;
  struct ViewHolder;
  std::unique_ptr<ViewHolder> view_;
  std::unique_ptr<CSceneAccessoryManager> accessories_;
  std::unique_ptr<CWorkspace> workspace_;
  QMap<QString, QStringList> menus_;
  QStringList menuOrder_;
  QList<IExternalDeviceProvider*> devices_;
};
