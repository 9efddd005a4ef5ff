/*
 * Reaches a camera through a single overlapped file handle kept in its record. Open finds the
 * device path through SetupAPI, appends a suffix and opens the file; reads and writes then share
 * Move, while Ioctl follows the same start, wait and collect pattern. These transfers use one
 * OVERLAPPED member, so only one may run at a time on an object. Outcomes are left in the record's
 * last error.
 */
#include "device_d3k.h"

#include <new>
#include <string>
#include <vector>

#include "camdriver/setupapi.h"
#include "control_codes.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace {

const char16_t kDataSuffix[] = u"\\LumaquilXRO";

// The completion event of one I/O, closed when the I/O is over.
class CompletionEvent {
public:
  explicit CompletionEvent(OVERLAPPED& overlapped) : overlapped_(overlapped) {
    // Clears the status left by the previous I/O, since the same structure is used again.
    overlapped_ = OVERLAPPED{};
    // Manual reset and initially unsignalled: completion sets it, and a finished wait leaves it
    // set.
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~CompletionEvent() {
    if (overlapped_.hEvent) CloseHandle(overlapped_.hEvent);
    overlapped_.hEvent = nullptr;
  }
  CompletionEvent(const CompletionEvent&) = delete;
  CompletionEvent& operator=(const CompletionEvent&) = delete;
  bool valid() const { return overlapped_.hEvent != nullptr; }

private:
  OVERLAPPED& overlapped_;
};

// Waits for a pending I/O; a time-out or a failed wait cancels it, so that nothing stays pending on
// the handle. Returns the wait result.
DWORD AwaitIo(HANDLE file, OVERLAPPED& overlapped, DWORD timeoutMs) {
  const DWORD wait = WaitForSingleObject(overlapped.hEvent, timeoutMs);
  if (wait != WAIT_OBJECT_0) CancelIo(file);
  return wait;
}

}  // namespace

// Can be repeated: the handle is cleared after release, so a second call finds nothing to destroy.
void CSingleHandleDevice::ReleaseSet(CDeviceInfo* record) {
  if (record->GetDeviceInfoSet() && record->GetDeviceInfoSet() != INVALID_HANDLE_VALUE)
    SetupDiDestroyDeviceInfoList(record->GetDeviceInfoSet());
  record->SetDeviceInfoSet(nullptr);
}

int CSingleHandleDevice::Open(CDeviceInfo* record) {
  if (!record) return 0;
  const GUID guid = record->GetInterfaceGuid();
  HDEVINFO set = SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    record->SetLastError(DEVERR_OPEN_FAILED);
    return 0;
  }
  // Stored before the next step can fail, because fail releases the set through the record.
  record->SetDeviceInfoSet(set);
  auto fail = [record](DWORD error) {
    ReleaseSet(record);
    record->SetLastError(error);
    return 0;
  };

  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  // Index 0 takes the first present interface of the class; further ones are not looked at.
  // GetLastError is read while fail's argument is evaluated, before ReleaseSet can change it.
  if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, &data))
    return fail(::GetLastError() == ERROR_NO_MORE_ITEMS ? DEVERR_NO_INTERFACE : DEVERR_OPEN_FAILED);

  DWORD size = 0;
  // This call has no buffer and is expected to fail; it serves only to learn the size.
  SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
  // The lower bound also catches a size left at 0 and keeps the unsigned subtraction for room from
  // wrapping; the upper one limits the allocation.
  if (size <= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) - sizeof(WCHAR) || size > kMaxDetailSize)
    return fail(DEVERR_OPEN_FAILED);
  std::vector<BYTE> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return fail(DEVERR_OUT_OF_MEMORY);
  }
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  // SetupAPI wants the size of the fixed structure here, not that of the whole buffer.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) return fail(DEVERR_OPEN_FAILED);

  // The path ends within the detail the lookup filled in; the suffix goes behind it.
  const std::size_t room = (size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
  std::u16string path(detail->DevicePath, room);
  // With DevicePath at offset 4, a size of 44 gives room for 20 units. The text is cut at the
  // first null among them, or kept whole if there is none.
  path.resize(path.find(u'\0') == std::u16string::npos ? room : path.find(u'\0'));
  path += kDataSuffix;
  // Without FILE_FLAG_OVERLAPPED the calls would block in the driver and the time-outs could not
  // apply.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    record->SetDevice(nullptr);
    return fail(DEVERR_CREATEFILE_FAILED);
  }
  record->SetDevice(file);
  // The set served only to find the path; from here the record holds just the file handle, until
  // Close.
  ReleaseSet(record);
  record->SetLastError(0);
  return 1;
}

int CSingleHandleDevice::Close(CDeviceInfo* record) {
  if (!record) return 0;
  // A record without a handle counts as closed already and still answers 1.
  if (record->GetDevice()) {
    ReleaseSet(record);
    CloseHandle(record->GetDevice());
    record->SetDevice(nullptr);
  }
  record->SetLastError(0);
  return 1;
}

int CSingleHandleDevice::Read(DWORD, CDeviceInfo* record, void* buffer, DWORD length) {
  return Move(Transfer::Read, record, buffer, length);
}

int CSingleHandleDevice::Write(DWORD, CDeviceInfo* record, const void* buffer, DWORD length) {
  // The const_cast only lets both directions share Move; a write does not change the buffer.
  return Move(Transfer::Write, record, const_cast<void*>(buffer), length);
}

// Returns the byte count, or 0 on failure. A transfer that completes with no bytes also gives 0,
// but leaves the last error at 0.
int CSingleHandleDevice::Move(Transfer kind, CDeviceInfo* record, void* buffer, DWORD length) {
  if (!record) return 0;
  const HANDLE file = record->GetDevice();
  if (!file) {
    record->SetLastError(DEVERR_INVALID_ARGUMENT);
    return 0;
  }
  const DWORD failed = kind == Transfer::Read ? DEVERR_READ_FAILED : DEVERR_WRITE_FAILED;
  const DWORD timedOut = kind == Transfer::Read ? DEVERR_READ_TIMEOUT : DEVERR_WRITE_TIMEOUT;
  CompletionEvent event(overlapped_);
  if (!event.valid()) {
    record->SetLastError(DEVERR_CREATE_EVENT_FAILED);
    return 0;
  }
  record->SetLastError(0);
  ResetEvent(overlapped_.hEvent);
  DWORD bytes = 0;
  const BOOL done = kind == Transfer::Read ? ReadFile(file, buffer, length, &bytes, &overlapped_)
                                           : WriteFile(file, buffer, length, &bytes, &overlapped_);
  // A transfer may finish at once with its count filled in. Only ERROR_IO_PENDING leads to the
  // wait, after which GetOverlappedResult supplies the count.
  if (!done) {
    if (::GetLastError() != ERROR_IO_PENDING) {
      record->SetLastError(failed);
      return 0;
    }
    const DWORD wait = AwaitIo(file, overlapped_, timeoutMs_);
    if (wait == WAIT_TIMEOUT) {
      record->SetLastError(timedOut);
      return 0;
    }
    if (wait != WAIT_OBJECT_0 || !GetOverlappedResult(file, &overlapped_, &bytes, FALSE)) {
      record->SetLastError(failed);
      return 0;
    }
  }
  // The device never moves more than asked; a count above it is a failure, not data.
  if (bytes > length) {
    record->SetLastError(failed);
    return 0;
  }
  return static_cast<int>(bytes);
}

// A result of -1 means the request was never handed to the driver. After 0 the caller must look at
// the record's last error, since a failed or timed-out request also returns 0.
int CSingleHandleDevice::Ioctl(DWORD, CDeviceInfo* record, DWORD ioctlCode, IoctlBuffers* buffers) {
  if (!record) return -1;
  const HANDLE file = record->GetDevice();
  if (!file || !buffers) {
    record->SetLastError(DEVERR_INVALID_ARGUMENT);
    return -1;
  }
  CompletionEvent event(overlapped_);
  if (!event.valid()) {
    record->SetLastError(DEVERR_CREATE_EVENT_FAILED);
    return -1;
  }
  record->SetLastError(0);
  DWORD bytes = 0;
  if (!DeviceIoControl(file, ioctlCode, buffers->input, buffers->inputLength, buffers->output, buffers->outputLength,
                       &bytes, &overlapped_)) {
    if (::GetLastError() != ERROR_IO_PENDING) {
      record->SetLastError(DEVERR_INVALID_ARGUMENT);
      return 0;
    }
    const DWORD wait = AwaitIo(file, overlapped_, timeoutMs_);
    if (wait == WAIT_TIMEOUT) {
      record->SetLastError(DEVERR_IOCTL_TIMEOUT);
    } else if (wait != WAIT_OBJECT_0 || !GetOverlappedResult(file, &overlapped_, &bytes, FALSE)) {
      record->SetLastError(DEVERR_INVALID_ARGUMENT);
    }
  }
  return 0;
}
