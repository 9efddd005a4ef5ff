#pragma once
// Device files: open, read, write and driver requests on a device path, synchronous or overlapped.
//
// A device path (see setupapi.h) is opened as a file: the path itself reaches the device's control
// endpoint (driver requests only); "<device path>\<name>" reaches its endpoint <name> (a pipe, or the
// camera's data channel). Every read and write moves one message; a message longer than the read
// buffer fails the read with ERROR_MORE_DATA. Driver requests on an endpoint go to the device's
// control endpoint. A device that went away fails pending and new I/O with ERROR_DEVICE_NOT_CONNECTED.
#include "winsys/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

constexpr DWORD FILE_DEVICE_UNKNOWN = 0x22;
constexpr DWORD METHOD_BUFFERED = 0;
constexpr DWORD FILE_ANY_ACCESS = 0;
#define CTL_CODE(DeviceType, Function, Method, Access) \
  (((DeviceType) << 16) | ((Access) << 14) | ((Function) << 2) | (Method))

struct OVERLAPPED {
  ULONG_PTR Internal;      // completion status while done; private while pending
  ULONG_PTR InternalHigh;  // bytes transferred
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;  // set when the I/O completes (null: none)
};
using LPOVERLAPPED = OVERLAPPED*;

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flags, HANDLE templateFile);

// With an OVERLAPPED on a handle opened with FILE_FLAG_OVERLAPPED: TRUE when the I/O finished at once,
// FALSE with ERROR_IO_PENDING while it runs (then its event is reset, and set on completion).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD length, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD length, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);
// wait FALSE on a running I/O: ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait);
// Cancels every I/O pending on the handle and returns when they have completed (ERROR_OPERATION_ABORTED).
BOOL CancelIo(HANDLE file);
