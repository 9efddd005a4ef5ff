#pragma once
// A USB device with four pipes and driver requests on its own device path.
#include "winsys/guid.h"
#include "winsys/types.h"

enum class UsbPipe { PIPE01 = 0, PIPE02 = 1, PIPE03 = 2, PIPE04 = 3 };

// Results of ReadPipe and WritePipe.
enum PipeResult : int {
  PIPE_DONE = 0,              // bytes transferred set
  PIPE_FAILED = 1,            // not connected, failed at once or on completion, or the wait failed
  PIPE_TIMEOUT = 2,           // the I/O was cancelled
  PIPE_TIMEOUT_NO_CANCEL = 3, // cancelling failed
  PIPE_ABANDONED = 4,
  PIPE_NOT_OPEN = 5,
};

class IoDevice {
public:
  virtual ~IoDevice() = default;
  // The camera's connection state from the driver: 1 connected, 0 not (also when it cannot be asked).
  virtual DWORD GetState() = 0;
  virtual int OpenPipe(UsbPipe pipe) = 0;
  virtual void ClosePipe(UsbPipe pipe) = 0;
  virtual int IsPipeOpen(UsbPipe pipe) = 0;
  virtual int Reset() = 0;
  virtual int Query() = 0;
  virtual int ReadPipe(UsbPipe pipe, void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) = 0;
  virtual int WritePipe(UsbPipe pipe, const void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) = 0;
  virtual int FindDevicePath(char* buffer, DWORD length) = 0;
  virtual HANDLE OpenDeviceFile(const char* suffix) = 0;
  virtual int SetInterfaceGuid(const GUID& guid) = 0;
};
