#pragma once
// One installed camera: its record from the registry list, plus what the transport and the camera
// object write into it (device handle, connection state, last error).
#include <string>

#include "camdriver/setupapi.h"
#include "device_info_interface.h"
#include "winsys/guid.h"
#include "winsys/types.h"

class CDeviceInfo : public IDeviceInfo {
public:
  explicit CDeviceInfo(WORD modelId = 0, const GUID* interfaceGuid = nullptr) : modelId_(modelId) {
    if (interfaceGuid) interfaceGuid_ = *interfaceGuid;
  }

  LONG GetState() override { return state_; }
  DWORD GetLastError() override { return lastError_; }
  void SetState(LONG state) { state_ = state; }
  void SetLastError(DWORD error) { lastError_ = error; }

  // Models 1, 3, 4: the open device file; model 2: the marker kPipesOpen while its pipes are open.
  HANDLE GetDevice() const { return device_; }
  void SetDevice(HANDLE device) { device_ = device; }
  // The lookup set a transport holds while it opens the camera; null otherwise.
  HDEVINFO GetDeviceInfoSet() const { return deviceInfoSet_; }
  void SetDeviceInfoSet(HDEVINFO set) { deviceInfoSet_ = set; }

  const GUID& GetInterfaceGuid() const { return interfaceGuid_; }
  void SetInterfaceGuid(const GUID& guid) { interfaceGuid_ = guid; }
  const std::string& GetComponent() const { return component_; }
  void SetComponent(const std::string& component) { component_ = component; }
  WORD GetModelId() const { return modelId_; }
  void SetModelId(WORD modelId) { modelId_ = modelId; }

  // The device field of a model-2 camera whose pipes are open (no handle).
  static HANDLE PipesOpenMarker() { return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(1)); }

private:
  GUID interfaceGuid_{};
  std::string component_;
  HDEVINFO deviceInfoSet_ = nullptr;
  HANDLE device_ = nullptr;
  LONG state_ = 0;
  DWORD lastError_ = 0;
  WORD modelId_;
};
