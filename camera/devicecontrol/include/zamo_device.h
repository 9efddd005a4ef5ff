#pragma once
// An opened camera. The controller creates, opens, closes and deletes camera objects; clients only
// borrow them and drive the camera through Control.
#include "device_info_interface.h"
#include "winsys/types.h"

class IZamoDevice {
public:
  virtual ~IZamoDevice() = default;
  // The camera's installed-camera record.
  virtual IDeviceInfo* GetDeviceInfo() = 0;
  // 1 D-3k, 2 D-3kx, 3 V20Q, 4 V40Q.
  virtual WORD GetModelId() = 0;
  // 1 connected, 0 failed (the record then holds the reason as its last error).
  virtual int Open() = 0;
  virtual int Close() = 0;
  // Byte I/O on the camera's command channel: bytes moved, 0 on failure.
  virtual int Read(void* buffer, DWORD length) = 0;
  virtual int Write(const void* buffer, DWORD length) = 0;
  // Runs a control code (control_codes.h): 0, a DEVERR code, or a byte count.
  virtual int Control(DWORD code, void* argument) = 0;
};
