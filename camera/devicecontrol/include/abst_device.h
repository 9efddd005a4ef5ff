#pragma once
// Transports: byte I/O and driver requests on a camera, with their outcome recorded in the camera's
// record. Channel 0 is the command channel, channel 1 the picture channel (only model 2 tells them
// apart).
#include "device_info.h"
#include "winsys/types.h"

struct IoctlBuffers {
  void* input;
  DWORD inputLength;
  void* output;
  DWORD outputLength;
};

class AbstDevice {
public:
  // 1 opened, 0 failed (the record's last error says why).
  virtual int Open(CDeviceInfo* record) = 0;
  // 1 (0 for a null record).
  virtual int Close(CDeviceInfo* record) = 0;
  // Bytes moved; 0 on failure, and whenever the device sent more than length.
  virtual int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) = 0;
  virtual int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) = 0;
  // 0 issued, -1 refused; the outcome is the record's last error.
  virtual int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) = 0;
  virtual ~AbstDevice() = default;

  // Every transfer waits this long before it is cancelled.
  static constexpr DWORD kTransferTimeoutMs = 6000;
};
