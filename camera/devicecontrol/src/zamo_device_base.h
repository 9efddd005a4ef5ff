#pragma once
// What the camera objects of all four models share: the record they were created on, the private
// heap that holds their pictures, the two locks, the transport and the control-code dispatch.
//
// Locks: the command lock serialises camera commands (a request with its reply, a whole picture);
// the I/O lock serialises open, close and every call into the transport. Order: command lock, then
// I/O lock; both are re-entrant.
#include <atomic>
#include <mutex>

#include "camera_heap.h"
#include "control_codes.h"
#include "abst_device.h"
#include "ioctl_codes.h"
#include "zamo_device.h"

class CCameraBase : public IZamoDevice {
public:
  // transport null: the model's process-wide transport.
  CCameraBase(CDeviceInfo* record, AbstDevice* transport);
  CCameraBase(const CCameraBase&) = delete;
  CCameraBase& operator=(const CCameraBase&) = delete;

  IDeviceInfo* GetDeviceInfo() override { return record_; }
  int Open() override;
  int Close() override;
  int Read(void* buffer, DWORD length) override;
  int Write(const void* buffer, DWORD length) override;
  int Control(DWORD code, void* argument) override;

  CDeviceInfo* Record() { return record_; }
  AbstDevice* GetTransport();
  std::recursive_mutex& GetCommandLock() { return commandLock_; }
  CameraHeap& GetHeap() { return heap_; }
  // Asks the driver for the connection state into *out: 0, or the DEVERR code of the failure.
  int GetState(DWORD* out);
  // Resets the camera's USB connection: 0, or the DEVERR code of the failure.
  int Reset();
  int DriverControl(DWORD code, void* argument);

  // A command whose reply or data did not arrive in full leaves the camera's channels out of step;
  // the next command opens the camera again (new channels, a reset) before it sends its request.
  void MarkOutOfStep() { outOfStep_ = true; }
  // 0 when in step (after opening again if needed), else DEVERR_OPEN_FAILED.
  int BringInStep();

  // Stores a DEVERR code as the record's last error and returns it as a result.
  int Fail(DWORD error);

protected:
  // The control-code group of the model's camera commands and the highest number it may carry.
  virtual char CameraGroup() const = 0;
  virtual DWORD HighestCameraNumber() const = 0;
  // Steps of Open between opening the transport and marking the camera connected.
  virtual bool FinishOpen() { return true; }
  virtual int AnswerModelName(ModelNameData* out) = 0;
  virtual int AnswerVersion(FirmwareVersionData* out) = 0;

private:
  int RunCameraCode(DWORD code, void* argument);
  int DriverRequest(DWORD ioctlCode, void* output, DWORD outputLength);

  CDeviceInfo* record_;
  std::atomic<AbstDevice*> transport_;  // looked up on first use, from any thread
  std::recursive_mutex ioLock_;
  std::recursive_mutex commandLock_;
  CameraHeap heap_;
  std::atomic<bool> outOfStep_{false};
};
