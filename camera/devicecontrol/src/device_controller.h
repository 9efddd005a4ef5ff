#pragma once
// The controller: learns the installed cameras from the camera list, opens one camera object per
// model, and keeps, finds and closes them. It takes no lock; the camera objects lock themselves.
#include <memory>

#include "device_control.h"
#include "device_guids.h"
#include "device_info_list.h"
#include "zamo_iterator.h"

class CDeviceControl : public IDeviceControl {
public:
  // installed: a list to use instead of loading the camera list (tests); null loads it when needed.
  explicit CDeviceControl(std::unique_ptr<CDeviceInfoList> installed = nullptr);
  // Closes and deletes every opened camera, then the installed-camera list.
  ~CDeviceControl() override;
  CDeviceControl(const CDeviceControl&) = delete;
  CDeviceControl& operator=(const CDeviceControl&) = delete;

  int Open(WORD modelId) override;
  int Close(WORD modelId) override;
  int OpenAll() override;
  int CheckAll() override;
  int CloseAll() override;
  void GetVersion(LONG* out) override;
  int IsSupported(WORD modelId) override;
  int GetInstalledCount() override;
  IZamoDevice* FindDevice(WORD modelId) override;
  IZamoDevice* GetDevice(WORD index) override;

  // Creates, opens and keeps the camera of the model on the record under the list's cursor:
  // 0, or DEVCTRL_E_NOT_FOUND.
  virtual int CreateInterface(WORD modelId);

  // Loads the installed-camera list when none is held: its record count, or DEVCTRL_E_OUT_OF_MEMORY.
  int LoadDeviceList();

private:
  // Opens and keeps a new camera object (deleting it when the model is open already or it fails to
  // open): 1 kept, 0 not.
  int AddDevice(IZamoDevice* camera);

  std::unique_ptr<CDeviceInfoList> installed_;
  CiZamoDeviceIterator opened_;
};
