/*
 * Drives one camera through Windows device files: four pipes for data and a short-lived handle for
 * each driver request. OpenDeviceFile looks the device path up by interface GUID, caches it in
 * devicePath_ and opens the files for both uses. The files are opened for overlapped I/O, so a
 * transfer that does not finish at once is waited for on an event with a time limit. OpenPipe has
 * to succeed before ReadPipe or WritePipe, which otherwise return PIPE_NOT_OPEN. Reset and Query
 * ask for the state first and stop when it is 0.
 */
#include "usb_device.h"

#include <cstring>
#include <new>
#include <vector>

#include "ioctl_codes.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace {

// A handle closed when it goes out of scope.
class ScopedHandle {
public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  // Null and INVALID_HANDLE_VALUE both mean no handle, as CreateEventA fails with the first and
  // CreateFileA with the second.
  bool valid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

class ScopedDeviceInfoSet {
public:
  explicit ScopedDeviceInfoSet(HDEVINFO set) : set_(set) {}
  ~ScopedDeviceInfoSet() {
    if (valid()) SetupDiDestroyDeviceInfoList(set_);
  }
  ScopedDeviceInfoSet(const ScopedDeviceInfoSet&) = delete;
  ScopedDeviceInfoSet& operator=(const ScopedDeviceInfoSet&) = delete;
  bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

private:
  HDEVINFO set_;
};

// Upper limit for the detail size reported by the lookup, so that an odd answer cannot cause a
// large allocation.
constexpr DWORD kMaxDetailSize = 4096;

}  // namespace

const char* UsbPipeName(UsbPipe pipe) {
  // Indexed by the enumerator's value, so the order has to match UsbPipe.
  static const char* const names[] = {"PIPE01", "PIPE02", "PIPE03", "PIPE04"};
  return names[static_cast<int>(pipe)];
}

UsbDevice::UsbDevice(const GUID& interfaceGuid) { SetInterfaceGuid(interfaceGuid); }

UsbDevice::~UsbDevice() {
  for (UsbPipe which : {UsbPipe::PIPE01, UsbPipe::PIPE02, UsbPipe::PIPE03, UsbPipe::PIPE04}) ClosePipe(which);
}

int UsbDevice::SetInterfaceGuid(const GUID& guid) {
  guid_ = guid;
  return 1;
}

int UsbDevice::OpenPipe(UsbPipe which) {
  Pipe& p = pipe(which);
  if (p.open) return 1;
  p.handle = OpenDeviceFile(UsbPipeName(which));
  if (p.handle == INVALID_HANDLE_VALUE) return 0;  // a pipe that did not open is not marked open
  // The event is manual-reset and starts unsignalled; Transfer resets it before each I/O.
  if (!p.overlapped.hEvent) p.overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!p.overlapped.hEvent) {
    // Closes the file opened just above, so a pipe without an event does not keep its handle.
    ClosePipe(which);
    return 0;
  }
  p.overlapped.Offset = 0;
  p.overlapped.OffsetHigh = 0;
  p.open = true;
  return 1;
}

// Also works on a pipe that is closed or only half open: each handle is closed only if it is
// there, and the fields are put back, so a second call does nothing.
void UsbDevice::ClosePipe(UsbPipe which) {
  Pipe& p = pipe(which);
  if (p.handle != INVALID_HANDLE_VALUE) CloseHandle(p.handle);
  p.handle = INVALID_HANDLE_VALUE;
  if (p.overlapped.hEvent) CloseHandle(p.overlapped.hEvent);
  p.overlapped = OVERLAPPED{};
  p.open = false;
}

int UsbDevice::IsPipeOpen(UsbPipe which) { return pipe(which).open ? 1 : 0; }

int UsbDevice::ReadPipe(UsbPipe which, void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) {
  return Transfer(which, true, buffer, length, transferred, timeoutMs);
}

int UsbDevice::WritePipe(UsbPipe which, const void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs) {
  // Transfer has one buffer parameter for both directions, hence the cast; WriteFile only reads
  // from the buffer.
  return Transfer(which, false, const_cast<void*>(buffer), length, transferred, timeoutMs);
}

// The byte count is optional and is written only together with PIPE_DONE, so it means nothing
// after another result. The time limit applies only to I/O that is still pending after the start.
int UsbDevice::Transfer(UsbPipe which, bool reading, void* buffer, DWORD length, DWORD* transferred,
                        DWORD timeoutMs) {
  Pipe& p = pipe(which);
  if (!p.open) return PIPE_NOT_OPEN;
  DWORD bytes = 0;
  // Clears the signal of the previous transfer, so that the wait below answers to this I/O.
  ResetEvent(p.overlapped.hEvent);
  const BOOL done = reading ? ReadFile(p.handle, buffer, length, &bytes, &p.overlapped)
                            : WriteFile(p.handle, buffer, length, &bytes, &p.overlapped);
  if (done) {
    if (transferred) *transferred = bytes;
    return PIPE_DONE;
  }
  // ERROR_IO_PENDING means that the I/O has started and will signal the event; another error means
  // that it never got under way.
  if (GetLastError() != ERROR_IO_PENDING) return PIPE_FAILED;
  switch (WaitForSingleObject(p.overlapped.hEvent, timeoutMs)) {
    case WAIT_OBJECT_0:
      if (!GetOverlappedResult(p.handle, &p.overlapped, &bytes, FALSE)) return PIPE_FAILED;
      if (transferred) *transferred = bytes;
      return PIPE_DONE;
    case WAIT_TIMEOUT:
      // The two results tell the caller whether CancelIo accepted the cancellation.
      return CancelIo(p.handle) ? PIPE_TIMEOUT : PIPE_TIMEOUT_NO_CANCEL;
    case WAIT_ABANDONED:
      CancelIo(p.handle);
      return PIPE_ABANDONED;
    default:
      CancelIo(p.handle);  // the I/O must not outlive this call
      return PIPE_FAILED;
  }
}

bool UsbDevice::DriverRequest(DWORD code, void* output, DWORD outputLength) {
  ScopedHandle file(OpenDeviceFile(nullptr));
  if (!file.valid()) return false;
  OVERLAPPED overlapped{};
  ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return false;
  overlapped.hEvent = event.get();
  DWORD bytes = 0;
  if (DeviceIoControl(file.get(), code, nullptr, 0, output, outputLength, &bytes, &overlapped)) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  if (WaitForSingleObject(event.get(), requestTimeoutMs_) != WAIT_OBJECT_0) {
    CancelIo(file.get());
    return false;
  }
  return GetOverlappedResult(file.get(), &overlapped, &bytes, FALSE) != FALSE;
}

// A result of 0 stands for a failed request as well as for a reported state of 0; Reset and Query
// stop on either.
DWORD UsbDevice::GetState() {
  DWORD state = 0;
  if (!DriverRequest(IOCTL_CAMERA_GET_STATE, &state, sizeof state)) return 0;
  return state;
}

int UsbDevice::Reset() {
  if (GetState() == 0) return 0;
  return DriverRequest(IOCTL_CAMERA_RESET, nullptr, 0) ? 1 : 0;
}

int UsbDevice::Query() {
  if (GetState() == 0) return 0;
  std::vector<BYTE> answer(kCameraQuerySize);
  DriverRequest(IOCTL_CAMERA_QUERY, answer.data(), kCameraQuerySize);
  return 1;
}

int UsbDevice::GetDevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, char* buffer, DWORD length) {
  if (!buffer || length == 0) return 0;
  DWORD size = 0;
  // This call has no buffer and only asks for the size. Wide characters take two bytes, so the
  // size also covers the ANSI text read below: a path of 60 single-byte characters needs 4 + 2 *
  // 61 = 126 bytes wide and 4 + 61 = 65 in ANSI.
  SetupDiGetDeviceInterfaceDetailW(set, data, nullptr, 0, &size, nullptr);
  if (size <= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || size > kMaxDetailSize) return 0;
  std::vector<BYTE> bytes;
  try {
    bytes.assign(size + 1, 0);  // a zero behind the detail ends the path whatever the lookup wrote
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(bytes.data());
  // Has to be the size of the fixed structure, not of the whole buffer, or the lookup refuses the
  // call.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  if (!SetupDiGetDeviceInterfaceDetailA(set, data, detail, size, nullptr, nullptr)) return 0;
  const std::size_t pathLength = std::strlen(detail->DevicePath);
  // Leaves room for the terminator: with length 8 and a path of 10 characters, 7 are copied and
  // buffer[7] becomes the zero.
  const std::size_t copied = pathLength < length - 1 ? pathLength : length - 1;
  std::memcpy(buffer, detail->DevicePath, copied);
  buffer[copied] = '\0';
  return 1;
}

int UsbDevice::FindDevicePath(char* buffer, DWORD length) {
  ScopedDeviceInfoSet set(SetupDiGetClassDevsA(&guid_, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!set.valid()) return 0;
  // The first interface whose path can be read wins. Errors other than ERROR_NO_MORE_ITEMS only
  // skip an index, so the fixed limit is what ends the loop if they persist.
  for (DWORD index = 0; index < kMaxInterfaceSearch; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set.get(), nullptr, &guid_, index, &data)) {
      if (GetLastError() == ERROR_NO_MORE_ITEMS) return 0;
      continue;
    }
    if (GetDevicePath(set.get(), &data, buffer, length)) return 1;
  }
  return 0;
}

HANDLE UsbDevice::OpenDeviceFile(const char* suffix) {
  // The first attempt may use a cached path. If opening fails, the cache is emptied and the second
  // attempt searches again; after two failures it stays empty, so the next call starts with a
  // search.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (devicePath_.empty()) {
      char path[kPathLength] = {};
      if (!FindDevicePath(path, kPathLength)) return INVALID_HANDLE_VALUE;
      devicePath_ = path;
    }
    std::string name = devicePath_;
    // A pipe is addressed by its name behind the device path; a null suffix opens the device
    // itself, as DriverRequest does.
    if (suffix) name += std::string("\\") + suffix;
    if (name.size() > kPathLength - 1) return INVALID_HANDLE_VALUE;  // never open a cut-off path
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    devicePath_.clear();  // stale: the camera may be back under another path
  }
  return INVALID_HANDLE_VALUE;
}
