#pragma once
// The host's services for plug-ins, all reached through this class.
#include <QString>
#include <QtGlobal>
#include <boost/shared_ptr.hpp>

class CActionManager;
class CComponent;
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
class QVariant;

class CVelliqor {
public:
  // Never null while the host runs.
  static CActionManager* getActionManager();
  static CGUIManager* getGUIManager();
  static CVelliqorView* getView();
  static CWorkspace* getWorkspace();
  static CToolManager* getToolManager();
  static CMultiMonitor* getMultiMonitorManager();
  static CRecognizerManager* getRecognizerManager();
  static CImeRecognizerManager* getImeRecognizerManager();
  static CPrivilegeManager* getPrivilegeManager();
  static CSelectionManager* getSelectionManager();
  // May be null: a host without scene accessories.
  static CSceneAccessoryManager* getSceneAccessoryManager();

  // Full path of a host resource (a name relative to the host's resource folder).
  static QString getResourceFilePath(const QString& name);

  // Places a registered action under a menu; false for an unknown menu or action.
  static bool addActionToMenuUnder(const QString& menuId, const QString& actionName);
  static void addExternalDeviceIntoWorkspace(IExternalDeviceProvider* provider);

  // Undoable commands on the current document. paperId -1: the current page; index -1: on top.
  static bool invokeInsertCommand(const boost::shared_ptr<CComponent>& component, qint64 paperId, int index);
  static bool invokeUpdatePropertyCommand(qint64 componentId, const QString& name, const QVariant& value);
  static bool invokeRemoveCommand(qint64 componentId);
};
