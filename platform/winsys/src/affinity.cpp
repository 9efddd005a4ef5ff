// Processor affinity of a whole process. Linux keeps a mask per thread, so the process's mask is its
// main thread's and a new mask is given to every thread.
#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "posix_error.h"
#include "winsys/errors.h"
#include "winsys/process.h"

namespace winsys {
namespace {

constexpr int kMaskBits = 64;

DWORD_PTR systemMask() {
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  const int count = configured <= 0 ? 1 : (configured >= kMaskBits ? kMaskBits : static_cast<int>(configured));
  return count == kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
}

DWORD errorFromAffinity(int error) {
  switch (error) {
    case ESRCH:
      return ERROR_INVALID_HANDLE;
    default:
      return detail::errorFromErrno(error);
  }
}

// The pid behind a process handle; 0 with the last error set when it names none.
pid_t pidOf(HANDLE process) { return static_cast<pid_t>(GetProcessId(process)); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace
}  // namespace winsys

BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR processMask, PDWORD_PTR systemMask) {
  if (!processMask || !systemMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const pid_t pid = winsys::pidOf(process);
  if (pid == 0) return FALSE;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(pid, sizeof set, &set) != 0) {
    SetLastError(winsys::errorFromAffinity(errno));
    return FALSE;
  }
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < winsys::kMaskBits; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  *systemMask = winsys::systemMask();
  *processMask = mask & *systemMask;
  return TRUE;
}

BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask) {
  const pid_t pid = winsys::pidOf(process);
  if (pid == 0) return FALSE;
  if (mask == 0 || (mask & ~winsys::systemMask()) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < winsys::kMaskBits; ++cpu)
    if (mask & (DWORD_PTR{1} << cpu)) CPU_SET(cpu, &set);

  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::unique_ptr<DIR, winsys::DirCloser> dir(opendir(tasks.c_str()));
  if (!dir) {
    SetLastError(winsys::errorFromAffinity(ESRCH));
    return FALSE;
  }
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    const pid_t tid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    // A thread that ended meanwhile is no failure.
    if (sched_setaffinity(tid, sizeof set, &set) != 0 && errno != ESRCH) {
      SetLastError(winsys::errorFromAffinity(errno));
      return FALSE;
    }
  }
  return TRUE;
}
