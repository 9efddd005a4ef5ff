#pragma once
// What clients may read from an installed camera's record.
#include "winsys/types.h"

class IDeviceInfo {
public:
  virtual ~IDeviceInfo() = default;
  // Connection state: 1 connected, 0 not (the last answer the camera gave).
  virtual LONG GetState() = 0;
  // The camera's last DEVERR code; 0 = none.
  virtual DWORD GetLastError() = 0;
};
