#pragma once
// The presenter control: the device controller behind the dispatch interface _DZM_ZozivoravIvu.
//
// Its client calls it from two threads (commands from one, pictures from the other). One lock guards
// the control's own state (connection list, cached picture values, mode and version cursor) and is held
// for a whole member call, so a camera that one thread disconnects or closes is never used by the other
// half-way through a command.
#include <mutex>

#include "connection_list.h"
#include "controller_binding.h"
#include "presenter_control.h"
#include "windowed_object.h"

class QPainter;
class QRect;

class CZM_ZozivoravIvuCtrl final : public WindowedObject {
 public:
  CZM_ZozivoravIvuCtrl(com::ModuleCounter& module, const ControllerBinding& binding);

  // Members of the dispatch interface. BOOL results are TRUE or FALSE.
  BOOL OpenDriver(LONG presenterId);
  BOOL CloseDriver(LONG presenterId);
  BOOL IsOpenDriver(LONG presenterId);
  // A connection handle; 0 when the camera cannot be connected; PRESENTER_E_NO_CONTROLLER without one.
  LONG ConnectPresenter(LONG presenterId, LONG number);
  BOOL DisconnectPresenter(OLE_HANDLE handle);
  BOOL IsConnectPresenter(OLE_HANDLE handle);
  LONG CommandPresenter(OLE_HANDLE handle, LONG cmdId, VARIANT* parameter);
  BOOL GetDriverVersion(SHORT index, VARIANT* versionValue);
  BOOL IsSupportPresenter(LONG presenterId);
  LONG GetPresenterCount();

  // Paints the control into bounds: white, with an ellipse in the painter's pen and brush.
  void OnDraw(QPainter& painter, const QRect& bounds);

  HRESULT CreateControlWindow(QWidget* parent, QWidget** window) override;

 private:
  ~CZM_ZozivoravIvuCtrl() override;
  static const com::DispatchTable<CZM_ZozivoravIvuCtrl>& dispatchTable();

  // Helpers called with the lock held.
  bool disconnectLocked(OLE_HANDLE handle);
  // Disconnects a handle whose camera no longer answers as connected; whether it still does.
  bool keepIfConnected(OLE_HANDLE handle, IZamoDevice* camera);
  LONG takePicture(OLE_HANDLE handle, IZamoDevice* camera, VARIANT& parameter);
  LONG releasePicture(IZamoDevice* camera, DWORD token);
  LONG cachedPictureValue(OLE_HANDLE handle, IZamoDevice* camera, LONG cmdId, VARIANT& parameter);
  LONG setPictureMode(IZamoDevice* camera, const VARIANT& parameter);
  LONG cameraCommand(OLE_HANDLE handle, IZamoDevice* camera, LONG cmdId);
  LONG modelName(IZamoDevice* camera, void* buffer);
  LONG nextVersion(IZamoDevice* camera, void* buffer);

  const ControllerBinding binding_;
  IDeviceControl* controller_ = nullptr;
  std::mutex mutex_;
  ConnectionList connections_;
  DWORD pictureSize_ = 0;
  DWORD pictureMode_ = 0;  // 0 unset, 1 to 3: model 2's resolution index
  WORD pictureHeight_ = 0;
  WORD pictureWidth_ = 0;
  WORD versionCursor_ = 1;
  LONG driverVersion_[3] = {0, 0, 0};
};
