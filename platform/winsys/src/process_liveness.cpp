/*
 * Forms 64-bit process identities from a pid and its start time, and tells whether the process
 * behind one still runs. The start time distinguishes a process from a later one that received the
 * same pid. Both it and the state come from /proc through readStat. The caller's own identity is
 * cached per thread and read anew after a fork.
 */
#include "winsys/process_liveness.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "process_identity.h"

namespace winsys {
namespace {

struct StatLine {
  bool readable = false;
  char state = 0;
  std::uint64_t startTicks = 0;
};

// The state and start time from /proc/<pid>/stat. The command name in parentheses may hold blanks
// and parentheses itself: the fields are counted from its last closing one.
StatLine readStat(std::uint32_t pid) {
  StatLine line;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return line;
  char buffer[1024];
  const ssize_t length = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (length <= 0) return line;
  buffer[length] = '\0';
  // In "42 (a) b) S 1" the last parenthesis is the one before " S", so the state read is S.
  const char* name = std::strrchr(buffer, ')');
  if (!name || name[1] != ' ') return line;
  const char* field = name + 2;  // the state, the third field
  line.state = *field;
  // The start time is the 22nd field, 19 fields after the state.
  for (int skipped = 0; skipped < 19 && field; ++skipped) {
    field = std::strchr(field, ' ');
    if (field) ++field;
  }
  // A line that ends too early leaves readable false, although state is already filled in.
  if (!field) return line;
  line.startTicks = std::strtoull(field, nullptr, 10);
  line.readable = true;
  return line;
}

ProcessIdentity identityOf(std::uint32_t pid, std::uint64_t startTicks) {
  // The low 32 bits of the start time form the upper half: pid 5 started at tick 7 gives
  // 0x0000000700000005.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(startTicks)) << 32) | pid;
}

struct CachedIdentity {
  unsigned generation = ~0u;
  ProcessIdentity identity = 0;
};

}  // namespace

ProcessIdentity currentProcessIdentity() {
  static thread_local CachedIdentity cached;
  const unsigned now = detail::forkGeneration();
  if (cached.generation != now) {
    const auto pid = static_cast<std::uint32_t>(getpid());
    cached.identity = identityOf(pid, readStat(pid).startTicks);
    cached.generation = now;
  }
  return cached.identity;
}

ProcessIdentity processIdentityOf(std::uint32_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return 0;
  const StatLine line = readStat(pid);
  // A zombie still has its /proc entry but no longer runs, so it gets no identity.
  if (!line.readable || line.state == 'Z' || line.state == 'X') return 0;
  return identityOf(pid, line.startTicks);
}

bool processAlive(ProcessIdentity identity) {
  const auto pid = static_cast<std::uint32_t>(identity & 0xFFFFFFFFu);
  // As a pid_t, 0 or a negative number would make kill address a group of processes instead of
  // one.
  if (pid == 0 || pid > 0x7FFFFFFFu) return false;
  // Signal 0 only probes. EPERM means that the process exists but may not be signalled, so ESRCH
  // alone proves its absence.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  const StatLine line = readStat(pid);
  // With no start time to compare, the successful probe decides.
  if (!line.readable) return true;
  if (line.state == 'Z' || line.state == 'X') return false;
  return identityOf(pid, line.startTicks) == identity;
}

bool processStopped(std::uint32_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFFu) return false;
  const char state = readStat(pid).state;
  return state == 'T' || state == 't';
}

}  // namespace winsys
