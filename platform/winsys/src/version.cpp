/*
 * Answers version queries from one mutex-guarded value that can be replaced at run time, for good
 * or for the length of a scope. The narrow and wide entry points share one template.
 */
#include "winsys/version.h"

#include <cstring>
#include <mutex>

#include "winsys/errors.h"

namespace winsys {
namespace {

std::mutex versionMutex;
SystemVersion current{6, 1, 7601};

template <class Basic, class Extended>
BOOL fillVersion(Basic* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = info->dwOSVersionInfoSize;
  // The size set by the caller tells which of the two structures was passed; other sizes are
  // refused.
  if (size != sizeof(Basic) && size != sizeof(Extended)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const SystemVersion version = systemVersion();
  // Clears the size field as well, so it is written again from the saved copy.
  std::memset(info, 0, size);
  info->dwOSVersionInfoSize = size;
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  if (size == sizeof(Extended)) reinterpret_cast<Extended*>(info)->wProductType = VER_NT_WORKSTATION;
  return TRUE;
}

}  // namespace

SystemVersion systemVersion() {
  std::lock_guard<std::mutex> lock(versionMutex);
  return current;
}

void setSystemVersion(const SystemVersion& version) {
  std::lock_guard<std::mutex> lock(versionMutex);
  current = version;
}

// Saves the old value before replacing it; nested scopes must therefore end in reverse order to
// restore properly.
ScopedSystemVersion::ScopedSystemVersion(const SystemVersion& version) : previous_(systemVersion()) {
  setSystemVersion(version);
}

ScopedSystemVersion::~ScopedSystemVersion() { setSystemVersion(previous_); }

}  // namespace winsys

BOOL GetVersionExA(OSVERSIONINFOA* info) { return winsys::fillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA>(info); }
BOOL GetVersionExW(OSVERSIONINFOW* info) { return winsys::fillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW>(info); }
