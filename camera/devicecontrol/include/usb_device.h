#pragma once
// The four-pipe USB device of model 2. Each pipe is a device file "<device path>\PIPE0n" with its own
// overlapped state and manual-reset completion event while it is open; driver requests open the
// device path itself for each call. The device path is looked up once and looked up again when it
// stops opening (the camera was plugged in again).
#include <string>

#include "camdriver/deviceio.h"
#include "camdriver/setupapi.h"
#include "io_device.h"

class UsbDevice : public IoDevice {
public:
  explicit UsbDevice(const GUID& interfaceGuid);
  ~UsbDevice() override;
  UsbDevice(const UsbDevice&) = delete;
  UsbDevice& operator=(const UsbDevice&) = delete;

  DWORD GetState() override;
  int OpenPipe(UsbPipe pipe) override;
  void ClosePipe(UsbPipe pipe) override;
  int IsPipeOpen(UsbPipe pipe) override;
  // Resets the camera's USB connection (not for a camera that reports state 0). Non-zero when the
  // driver carried the reset out.
  int Reset() override;
  int Query() override;
  int ReadPipe(UsbPipe pipe, void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) override;
  int WritePipe(UsbPipe pipe, const void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) override;
  // The device path of interface data into buffer (at most length - 1 characters): 1, or 0.
  int GetDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, char* buffer, DWORD length);
  int FindDevicePath(char* buffer, DWORD length) override;
  HANDLE OpenDeviceFile(const char* suffix) override;
  int SetInterfaceGuid(const GUID& guid) override;

  void SetRequestTimeout(DWORD ms) { requestTimeoutMs_ = ms; }

  static constexpr DWORD kRequestTimeoutMs = 5000;
  static constexpr DWORD kPathLength = 256;
  // The search through a class's interfaces ends here even when the lookup keeps failing.
  static constexpr DWORD kMaxInterfaceSearch = 128;

private:
  struct Pipe {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    bool open = false;
  };
  Pipe& pipe(UsbPipe which) { return pipes_[static_cast<int>(which)]; }
  int Transfer(UsbPipe which, bool reading, void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs);
  // Sends a driver request on a handle of its own; true when it completed in time.
  bool DriverRequest(DWORD code, void* output, DWORD outputLength);

  GUID guid_{};
  Pipe pipes_[4];
  std::string devicePath_;  // cached; empty until looked up
  DWORD requestTimeoutMs_ = kRequestTimeoutMs;
};

const char* UsbPipeName(UsbPipe pipe);
