#pragma once
// The single-handle transports of models 1, 3 and 4: one device file per camera
// ("<device path>\LumaquilXRO") for reads, writes and driver requests, overlapped with a time-out.
// One overlapped state serves all calls: the camera object's I/O lock must be held around each.
#include "abst_device.h"
#include "camdriver/deviceio.h"

class CSingleHandleDevice : public AbstDevice {
public:
  int Open(CDeviceInfo* record) override;
  int Close(CDeviceInfo* record) override;
  int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) override;
  int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) override;
  int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) override;

  DWORD GetTimeout() const { return timeoutMs_; }
  void SetTimeout(DWORD ms) { timeoutMs_ = ms; }

  // Longest interface detail accepted from the lookup.
  static constexpr DWORD kMaxDetailSize = 4096;

private:
  enum class Transfer { Read, Write };
  int Move(Transfer kind, CDeviceInfo* record, void* buffer, DWORD length);
  static void ReleaseSet(CDeviceInfo* record);

  OVERLAPPED overlapped_{};
  DWORD timeoutMs_ = kTransferTimeoutMs;
};

class CDeviceD3k : public CSingleHandleDevice {};
class CDeviceV20q : public CSingleHandleDevice {};
class CDeviceV40q : public CSingleHandleDevice {};
