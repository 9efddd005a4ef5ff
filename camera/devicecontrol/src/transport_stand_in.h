#pragma once
// Stand-in declarations of the installed-camera record and the transport interface, used until the
// USB transports join the library; replaced by their own headers then.
#include "device_info_interface.h"
#include "winsys/types.h"

class CDeviceInfo : public IDeviceInfo {
public:
  explicit CDeviceInfo(WORD modelId = 0) : modelId_(modelId) {}
  LONG GetState() override { return state_; }
  DWORD GetLastError() override { return lastError_; }
  void SetState(LONG state) { state_ = state; }
  void SetLastError(DWORD error) { lastError_ = error; }
  HANDLE GetDevice() const { return device_; }
  void SetDevice(HANDLE device) { device_ = device; }
  WORD GetModelId() const { return modelId_; }

private:
  HANDLE device_ = nullptr;
  LONG state_ = 0;
  DWORD lastError_ = 0;
  WORD modelId_;
};

struct IoctlBuffers {
  void* input;
  DWORD inputLength;
  void* output;
  DWORD outputLength;
};

constexpr DWORD IOCTL_CAMERA_RESET = 0x222000u;
constexpr DWORD IOCTL_CAMERA_QUERY = 0x222004u;
constexpr DWORD IOCTL_CAMERA_GET_STATE = 0x22200Cu;

class AbstDevice {
public:
  virtual int Open(CDeviceInfo* record) = 0;
  virtual int Close(CDeviceInfo* record) = 0;
  virtual int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) = 0;
  virtual int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) = 0;
  virtual int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) = 0;
  virtual ~AbstDevice() = default;
};
