#pragma once
// The transport of model 2: camera commands on PIPE02 (requests) and PIPE01 (replies), pictures on
// PIPE04 (requests) and PIPE03 (replies and data); driver requests through the USB device's own
// handles. While the pipes are open the record's device field holds CDeviceInfo::PipesOpenMarker().
#include <memory>

#include "abst_device.h"
#include "io_device.h"

class CDeviceD3kx : public AbstDevice {
public:
  CDeviceD3kx();
  // A transport over another USB device (tests).
  explicit CDeviceD3kx(std::unique_ptr<IoDevice> device);

  int Open(CDeviceInfo* record) override;
  int Close(CDeviceInfo* record) override;
  int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) override;
  int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) override;
  int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) override;

  IoDevice& Device() { return *device_; }
  DWORD GetTimeout() const { return timeoutMs_; }
  void SetTimeout(DWORD ms) { timeoutMs_ = ms; }

private:
  std::unique_ptr<IoDevice> device_;
  DWORD timeoutMs_ = kTransferTimeoutMs;
};
