#pragma once
// The device controller: one process-wide object that opens and keeps the cameras by model.
#include "control_codes.h"
#include "winsys/types.h"
#include "zamo_device.h"

// Results of the controller (negative values are errors).
constexpr int DEVCTRL_E_NOT_FOUND = -259;
constexpr int DEVCTRL_E_OUT_OF_MEMORY = -14;

// Camera model ids.
constexpr WORD kModelD3k = 1;
constexpr WORD kModelD3kx = 2;
constexpr WORD kModelV20q = 3;
constexpr WORD kModelV40q = 4;

class IDeviceControl {
public:
  virtual ~IDeviceControl() = default;
  // Opens the camera of a model: 0, DEVCTRL_E_NOT_FOUND or DEVCTRL_E_OUT_OF_MEMORY.
  virtual int Open(WORD modelId) = 0;
  // Closes and deletes the opened camera of a model: 0, or -1 when none is open.
  virtual int Close(WORD modelId) = 0;
  // Opens a camera for every installed record; the number of opened cameras.
  virtual int OpenAll() = 0;
  // Drops every camera that no longer reports itself connected; the number left.
  virtual int CheckAll() = 0;
  virtual int CloseAll() = 0;
  // Writes the library's DriverVersionData.
  virtual void GetVersion(LONG* out) = 0;
  // 1 when a camera of the model is installed, else 0.
  virtual int IsSupported(WORD modelId) = 0;
  virtual int GetInstalledCount() = 0;
  // The opened camera of a model, or by position; null when none. Borrowed.
  virtual IZamoDevice* FindDevice(WORD modelId) = 0;
  virtual IZamoDevice* GetDevice(WORD index) = 0;
};

extern "C" {
// Hands out the process-wide controller; always 1.
__attribute__((visibility("default"))) int CreateDeviceController(IDeviceControl** controller);
// Does nothing: the controller lives until the library is unloaded.
__attribute__((visibility("default"))) void ReleaseDeviceController(IDeviceControl* controller);
}
