/*
 * Turns an overlapped read, write or control request into one blocking call, and builds and reads
 * the packets sent through it. The handle for run comes from open, the buffer for a write from
 * packet, and u32At takes fields out of a reply. Calls share no state: each run creates its own
 * event and closes it on both ways out.
 */
#pragma once
// Overlapped I/O on device files as the device controller does it: start, wait with a time-out,
// cancel on time-out.
#include <cstring>
#include <string>
#include <vector>

#include "camdriver/deviceio.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace iotest {

struct Result {
  bool ok = false;
  DWORD error = 0;  // ERROR_SUCCESS, the I/O's error, or WAIT_TIMEOUT
  DWORD bytes = 0;
};

enum class Op { Read, Write, Ioctl };

inline Result run(HANDLE file, Op op, void* buffer, DWORD length, DWORD timeoutMs, DWORD code = 0,
                  const void* input = nullptr, DWORD inputSize = 0) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD bytes = 0;
  BOOL done = FALSE;
  if (op == Op::Read) done = ReadFile(file, buffer, length, &bytes, &overlapped);
  if (op == Op::Write) done = WriteFile(file, buffer, length, &bytes, &overlapped);
  if (op == Op::Ioctl)
    done = DeviceIoControl(file, code, const_cast<void*>(input), inputSize, buffer, length, &bytes, &overlapped);
  Result result;
  // A start that fails at once skips the wait; its last error is still set when the result is
  // filled in, before CloseHandle could change it.
  if (!done && GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(overlapped.hEvent, timeoutMs) == WAIT_TIMEOUT) {
      CancelIo(file);
      GetOverlappedResult(file, &overlapped, &bytes, FALSE);
      CloseHandle(overlapped.hEvent);
      // Data that arrives between the time-out and the cancel is not reported either.
      return Result{false, WAIT_TIMEOUT, 0};
    }
    done = GetOverlappedResult(file, &overlapped, &bytes, FALSE);
  }
  result.ok = done != FALSE;
  result.error = done ? ERROR_SUCCESS : GetLastError();
  result.bytes = bytes;
  CloseHandle(overlapped.hEvent);
  return result;
}

inline HANDLE open(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

// A 32-byte command packet: parameter 1 the command, parameter 2 its argument.
inline std::vector<unsigned char> packet(DWORD command, DWORD argument) {
  // On a little-endian machine packet(0xE0, 1) holds 24 at byte 4, E0 00 00 00 at byte 8 and 01 00
  // 00 00 at byte 12; the rest stays zero.
  std::vector<unsigned char> bytes(32, 0);
  const DWORD length = 24;
  std::memcpy(&bytes[4], &length, 4);
  std::memcpy(&bytes[8], &command, 4);
  std::memcpy(&bytes[12], &argument, 4);
  return bytes;
}

inline DWORD u32At(const std::vector<unsigned char>& bytes, std::size_t offset) {
  DWORD value = 0;
  // Copied, so the offset need not be aligned; offset + 4 must not exceed the size.
  std::memcpy(&value, &bytes[offset], 4);
  return value;
}

}  // namespace iotest
