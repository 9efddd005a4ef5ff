/*
 * Offers the Windows file calls for devices that are really sockets below the device root. Opening
 * turns a path into socket paths, connects, and wraps the connection in a DeviceFile behind a
 * handle; the other calls look that object up and forward to it. Failures are reported the Windows
 * way, through a return value plus the last error.
 */
#include "camdriver/deviceio.h"

#include <filesystem>
#include <string>
#include <vector>

#include "camdriver/device_root.h"
#include "camdriver/testing.h"
#include "device_file.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"

namespace camdriver {
namespace {

// Letting through no dot or slash keeps a path part from climbing out of the device root with ".."
// or naming a deeper folder.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' ||
                    c == '}' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running until start equals the size keeps a trailing empty part: "a/" gives "a" and "", and
  // "a//b" gives three parts. resolve() then refuses the empty ones.
  while (start <= path.size()) {
    const std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

struct Target {
  std::string endpoint;  // socket to connect
  std::string control;   // the device's control endpoint
  bool isControl = false;
};

// Maps a device path, or a device path with an endpoint name, to its sockets below the device root.
DWORD resolve(const std::string& fileName, Target& target) {
  std::string path = fileName;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string root;
  try {
    root = deviceRoot();
  } catch (const winsys::RuntimeDirError&) {
    return ERROR_ACCESS_DENIED;
  }
  // Comparing with the slash included keeps a root of /x/dev from matching /x/dev2/a/b.
  if (path.compare(0, root.size() + 1, root + "/") != 0) return ERROR_FILE_NOT_FOUND;
  const std::vector<std::string> parts = splitPath(path.substr(root.size() + 1));
  // Below the root, "class/dev0001" means the control endpoint and "class/dev0001/name" the
  // endpoint called name; other depths name nothing.
  if (parts.size() < 2 || parts.size() > 3) return ERROR_FILE_NOT_FOUND;
  for (const std::string& part : parts)
    if (!isPlainName(part)) return ERROR_FILE_NOT_FOUND;
  // The root is checked before a path below it is handed out for connecting, so a refused
  // directory yields no socket.
  if (!winsys::checkPrivateDirectory(root).empty()) return ERROR_ACCESS_DENIED;
  const std::string device = root + "/" + parts[0] + "/" + parts[1];
  target.control = device + "/" + kControlEndpoint;
  target.isControl = parts.size() == 2;
  target.endpoint = target.isControl ? target.control : device + "/" + parts[2];
  return ERROR_SUCCESS;
}

std::string narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) {
    const char16_t unit = *text;
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else {
      out.push_back('\x01');  // device paths are ASCII; anything else names no device
    }
  }
  return out;
}

// The returned shared pointer keeps the object alive for the length of a call, even if another
// thread closes the handle meanwhile.
std::shared_ptr<DeviceFile> deviceFile(HANDLE handle) {
  auto file = winsys::lookupHandleAs<DeviceFile>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

}  // namespace

int pendingIoCount(HANDLE handle) {
  auto file = winsys::lookupHandleAs<DeviceFile>(handle);
  return file ? file->pendingCount() : 0;
}

}  // namespace camdriver

// Opens existing devices only; share mode, security attributes and template are ignored. The
// access bits are stored here and tested later by read and write, so a missing right does not fail
// the open.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flags, HANDLE) {
  if (!fileName || creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  camdriver::Target target;
  if (const DWORD error = camdriver::resolve(fileName, target); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = ERROR_SUCCESS;
  camdriver::UniqueFd endpoint = camdriver::DeviceFile::connectEndpoint(target.endpoint, &error);
  if (!endpoint) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return winsys::insertHandle(std::make_shared<camdriver::DeviceFile>(
      std::move(endpoint), target.control, target.isControl, access, (flags & FILE_FLAG_OVERLAPPED) != 0));
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flags, HANDLE templateFile) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(camdriver::narrow(fileName).c_str(), access, shareMode, attributes, creationDisposition, flags,
                     templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD length, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  auto device = camdriver::deviceFile(file);
  return device ? device->read(buffer, length, bytesRead, overlapped) : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD length, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  auto device = camdriver::deviceFile(file);
  return device ? device->write(buffer, length, bytesWritten, overlapped) : FALSE;
}

BOOL DeviceIoControl(HANDLE file, DWORD code, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                     LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
  auto device = camdriver::deviceFile(file);
  return device ? device->ioctl(code, inBuffer, inSize, outBuffer, outSize, bytesReturned, overlapped) : FALSE;
}

// The structure must belong to an operation on this same handle, because a wait listens to this
// file's worker alone.
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) {
  auto device = camdriver::deviceFile(file);
  return device ? device->overlappedResult(overlapped, bytesTransferred, wait) : FALSE;
}

// Ends queued operations whichever thread submitted them, since the queue records no thread.
BOOL CancelIo(HANDLE file) {
  auto device = camdriver::deviceFile(file);
  return device ? device->cancel() : FALSE;
}
