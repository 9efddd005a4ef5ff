/*
 * Moves a model 2 camera's bytes over four USB pipes, a read and a write pipe for each of two
 * channels. Open succeeds only with all four pipes open and then puts a marker in the record,
 * which the other calls test before they touch the device. Pipe results are translated into DEVERR
 * codes in the record's last error.
 */
#include "device_d3kx.h"

#include "control_codes.h"
#include "device_guids.h"
#include "ioctl_codes.h"
#include "usb_device.h"

namespace {

constexpr UsbPipe kOpenOrder[] = {UsbPipe::PIPE01, UsbPipe::PIPE03, UsbPipe::PIPE02, UsbPipe::PIPE04};

// Both time-out results look the same to the caller; a result without a case of its own becomes
// the general failure of that direction.
DWORD PipeError(int result, DWORD failed, DWORD timedOut) {
  switch (result) {
    case PIPE_TIMEOUT:
    case PIPE_TIMEOUT_NO_CANCEL:
      return timedOut;
    case PIPE_ABANDONED:
      return DEVERR_WAIT_ABANDONED;
    default:
      return failed;
  }
}

}  // namespace

CDeviceD3kx::CDeviceD3kx() : device_(std::make_unique<UsbDevice>(GUID_DEVINTERFACE_D3KX)) {}

// Takes ownership of the given device and uses it in place of a UsbDevice.
CDeviceD3kx::CDeviceD3kx(std::unique_ptr<IoDevice> device) : device_(std::move(device)) {}

int CDeviceD3kx::Open(CDeviceInfo* record) {
  if (!record) return 0;
  for (UsbPipe pipe : kOpenOrder) {
    if (device_->OpenPipe(pipe)) continue;
    // Walks the whole list, not just the pipes opened so far, so ClosePipe must accept a pipe that
    // is not open.
    for (UsbPipe opened : kOpenOrder) device_->ClosePipe(opened);
    record->SetDevice(nullptr);
    record->SetLastError(DEVERR_OPEN_FAILED);
    return 0;
  }
  record->SetLastError(0);
  // There is no single handle to store, so the marker stands for "open". It must not reach
  // CloseHandle; the record list skips it when deleting.
  record->SetDevice(CDeviceInfo::PipesOpenMarker());
  return 1;
}

int CDeviceD3kx::Close(CDeviceInfo* record) {
  // The pipes belong to device_, not to the record, so they are closed even when the record is
  // null.
  for (UsbPipe pipe : kOpenOrder) device_->ClosePipe(pipe);
  if (!record) return 0;
  record->SetDevice(nullptr);
  record->SetLastError(DEVERR_OPEN_FAILED);
  return 1;
}

int CDeviceD3kx::Read(DWORD channel, CDeviceInfo* record, void* buffer, DWORD length) {
  if (!record) return 0;
  if (!record->GetDevice() || channel > 1) {
    record->SetLastError(DEVERR_READ_FAILED);
    return 0;
  }
  DWORD bytes = 0;
  // Channel 0 reads from PIPE01 and channel 1 from PIPE03; Write pairs them with PIPE02 and
  // PIPE04.
  const int result = device_->ReadPipe(channel == 0 ? UsbPipe::PIPE01 : UsbPipe::PIPE03, buffer, length, &bytes,
                                       timeoutMs_);
  if (result != PIPE_DONE || bytes > length) {
    // More than asked is a failure too: the count cannot be trusted.
    record->SetLastError(result == PIPE_DONE ? DEVERR_READ_FAILED
                                             : PipeError(result, DEVERR_READ_FAILED, DEVERR_READ_TIMEOUT));
    return 0;
  }
  return static_cast<int>(bytes);
}

int CDeviceD3kx::Write(DWORD channel, CDeviceInfo* record, const void* buffer, DWORD length) {
  if (!record) return 0;
  if (!record->GetDevice() || channel > 1) {
    record->SetLastError(DEVERR_WRITE_FAILED);
    return 0;
  }
  DWORD bytes = 0;
  const int result = device_->WritePipe(channel == 0 ? UsbPipe::PIPE02 : UsbPipe::PIPE04, buffer, length, &bytes,
                                        timeoutMs_);
  // PIPE_DONE with too large a count has no pipe error to translate, so it gets the plain write
  // failure.
  if (result != PIPE_DONE || bytes > length) {
    record->SetLastError(result == PIPE_DONE ? DEVERR_WRITE_FAILED
                                             : PipeError(result, DEVERR_WRITE_FAILED, DEVERR_WRITE_TIMEOUT));
    return 0;
  }
  return static_cast<int>(bytes);
}

int CDeviceD3kx::Ioctl(DWORD, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) {
  if (!record) return -1;
  if (!record->GetDevice() || !buffers) {
    record->SetLastError(DEVERR_INVALID_ARGUMENT);
    return -1;
  }
  switch (ioctlCode) {
    case IOCTL_CAMERA_RESET:
      // A reset that was not sent, or that the driver did not carry out, is no success.
      if (!device_->Reset()) {
        record->SetLastError(DEVERR_INVALID_ARGUMENT);
        return 0;
      }
      break;
    case IOCTL_CAMERA_QUERY:
      device_->Query();
      break;
    case IOCTL_CAMERA_GET_STATE: {
      // Checked before the state is fetched, as the answer needs one byte of output.
      if (!buffers->output || buffers->outputLength < 1) {
        record->SetLastError(DEVERR_INVALID_ARGUMENT);
        return -1;
      }
      const DWORD state = device_->GetState();
      // Only the low byte is handed out: a state of 0x0102 arrives as 2.
      static_cast<BYTE*>(buffers->output)[0] = static_cast<BYTE>(state & 0xFF);
      break;
    }
    default:
      record->SetLastError(DEVERR_IOCTL_NOT_SUPPORTED);
      return -1;
  }
  // Reached only on success; the failing cases have returned with their own code.
  record->SetLastError(0);
  return 0;
}
