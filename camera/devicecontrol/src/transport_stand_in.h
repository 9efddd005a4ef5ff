/*
 * Defines the record that describes one camera and the interface through which it is driven. A
 * CDeviceInfo holds the interface GUID, device handle, state and last error, and the calls of
 * AbstDevice receive that record, so one transport object can serve several cameras of its model.
 * CDeviceInfoList passes its calls on to an iterator over such records.
 */
#pragma once
// Stand-in declarations of the installed-camera record and the transport interface, used until the
// USB transports join the library; replaced by their own headers then.
#include <cstring>

#include "abst_iterator.h"
#include "device_info_interface.h"
#include "winsys/types.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
// The members take 4 + 2 + 2 + 8 = 16 bytes with no padding between them, which is what lets
// sameGuid compare two values with memcmp.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
#endif
inline bool sameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// The device-interface class of camera model 1 to 4; null for any other model.
inline const GUID* interfaceClassOfModel(int model) {
  static const GUID classes[4] = {{0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x01}},
                                  {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x02}},
                                  {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x03}},
                                  {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x04}}};
  // Models count from 1 and the array from 0, so model 4 gives classes[3]. The pointer refers to
  // static storage and must not be freed.
  return model >= 1 && model <= 4 ? &classes[model - 1] : nullptr;
}

class CDeviceInfo : public IDeviceInfo {
public:
  // The GUID is copied, so the caller's need not outlive the record; a null pointer leaves guid_
  // all zero.
  explicit CDeviceInfo(WORD modelId = 0, const GUID* interfaceGuid = nullptr) : modelId_(modelId) {
    if (interfaceGuid) guid_ = *interfaceGuid;
  }
  const GUID& GetInterfaceGuid() const { return guid_; }
  LONG GetState() override { return state_; }
  DWORD GetLastError() override { return lastError_; }
  void SetState(LONG state) { state_ = state; }
  void SetLastError(DWORD error) { lastError_ = error; }
  HANDLE GetDevice() const { return device_; }
  void SetDevice(HANDLE device) { device_ = device; }
  WORD GetModelId() const { return modelId_; }

private:
  GUID guid_{};
  HANDLE device_ = nullptr;
  LONG state_ = 0;
  DWORD lastError_ = 0;
  WORD modelId_;
};

// A direction without data is passed as null with length 0, as CCameraBase::Reset does for the
// output.
struct IoctlBuffers {
  void* input;
  DWORD inputLength;
  void* output;
  DWORD outputLength;
};

constexpr DWORD IOCTL_CAMERA_RESET = 0x222000u;
constexpr DWORD IOCTL_CAMERA_QUERY = 0x222004u;
constexpr DWORD IOCTL_CAMERA_GET_STATE = 0x22200Cu;

// The result conventions differ: CCameraBase takes 0 from Open as a failure, but 0 from Ioctl as a
// request that was issued.
class AbstDevice {
public:
  virtual int Open(CDeviceInfo* record) = 0;
  virtual int Close(CDeviceInfo* record) = 0;
  virtual int Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) = 0;
  virtual int Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) = 0;
  virtual int Ioctl(DWORD channel, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) = 0;
  virtual ~AbstDevice() = default;
};

class CDeviceInfoIterator : public AbstIterator<CDeviceInfo> {};

class CDeviceInfoList {
public:
  ~CDeviceInfoList() { Clear(); }
  WORD Count() { return records_.Count(); }
  CDeviceInfo* First() { return records_.First(); }
  CDeviceInfo* Next() { return records_.Next(); }
  CDeviceInfo* Current() { return records_.Current(); }
  bool IsValid() { return records_.IsValid(); }
  CDeviceInfo* Add(CDeviceInfo* record) { return records_.Add(record); }
  void Clear() {
    records_.RemoveAll();
    records_.First();
  }

private:
  CDeviceInfoIterator records_;
};
