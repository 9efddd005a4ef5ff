/*
 * Thin wrappers over Windows calls for processes, names and the system version. They share no
 * state, and each reports failure in its own way: zero, an error code, false or an empty string.
 */
#include "wox/systemutil.h"

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/names.h"
#include "winsys/process.h"
#include "winsys/version.h"

namespace wox {
namespace {

constexpr WORD kShowWindow = 5;  // SW_SHOW

// Closes both handles of a started process.
struct ProcessHandles {
  PROCESS_INFORMATION info{};
  ~ProcessHandles() {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
  }
};

}  // namespace

DWORD_PTR setProcessAffinity(HANDLE process, DWORD_PTR mask) {
  DWORD_PTR allowed = 0, system = 0;
  if (!GetProcessAffinityMask(process, &allowed, &system)) return 0;
  const DWORD_PTR result = mask & allowed;
  if (result != 0) SetProcessAffinityMask(process, mask);
  return result;
}

int runProcess(char* commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = kShowWindow;
  ProcessHandles process;
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process.info))
    return static_cast<int>(GetLastError());
  // Blocks until the new process waits for input, so the exit code below is read after its startup
  // phase.
  if (WaitForInputIdle(process.info.hProcess, INFINITE) == WAIT_FAILED) return static_cast<int>(GetLastError());
  DWORD code = 0;
  if (!GetExitCodeProcess(process.info.hProcess, &code)) return static_cast<int>(GetLastError());
  // Success means still running: a process that has already ended gives E_FAIL, even if its own
  // exit code was 0.
  return code == STILL_ACTIVE ? 0 : E_FAIL;
}

bool getComputerName(std::string& out) {
  char buffer[256];
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size)) return false;
  // On success size is the length without the terminating null, so it can be used directly.
  out.assign(buffer, size);
  return true;
}

std::string getUserName() {
  char buffer[256];
  DWORD size = sizeof buffer;
  // Here the returned size includes the terminating null, so the text is read up to that null
  // instead.
  return GetUserNameA(buffer, &size) ? std::string(buffer) : std::string();
}

bool isVistaOrLater() {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
    // Systems that refuse the extended structure accept the shorter one, whose fields are its
    // beginning.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return false;
  }
  // Windows XP is 5.1 and Vista is 6.0.
  return info.dwMajorVersion > 5;
}

}  // namespace wox
