// Clean-up of the runtime folder: objects whose processes died without closing them.
//
// Every object is created under its kind's folder lock and is live once that lock is let go (a
// section or mutex file carries its holders' read locks, a window socket listens). Under the same
// lock, then, a file that nobody holds and a socket that refuses connections belong to nobody. A
// native-window entry goes with its window's socket. The clean-up is a chore that can wait for the
// next time: it never waits for a lock that someone else holds.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "named_object_file.h"
#include "runtime_folder.h"
#include "winsys/runtime.h"

namespace winsys {
namespace {

constexpr std::uint64_t kCleanIntervalMs = 30000;

// The entries of the folder whose names start with the kind and a full stop.
std::vector<std::string> objectsOfKind(const std::string& folder, const std::string& kind) {
  std::vector<std::string> paths;
  const std::string prefix = kind + ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) paths.push_back(it->path().string());
  }
  return paths;
}

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes a window socket of this user that refuses connections. The caller holds the folder lock of
// window sockets, so no socket at this path is between its bind and its listen.
bool removeUnlistenedSocket(const std::string& path) {
  struct stat before {};
  if (lstat(path.c_str(), &before) != 0 || !S_ISSOCK(before.st_mode) || before.st_uid != geteuid()) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!probe) return false;
  // A listener accepts (or, with a full backlog, asks to try again): only a refusal means nobody.
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      errno != ECONNREFUSED)
    return false;
  struct stat after {};
  return lstat(path.c_str(), &after) == 0 && sameEntry(before, after) && unlink(path.c_str()) == 0;
}

// "nwnd.<hex>" or "nwnd.<hex>.new": the window's socket name; empty for names this system never writes.
std::string socketOfNativeEntry(const std::string& folder, const std::string& name) {
  const std::string prefix = std::string(detail::kNativeWindowKind) + ".";
  std::string id = name.substr(prefix.size());
  if (id.size() > 4 && id.compare(id.size() - 4, 4, ".new") == 0) id.resize(id.size() - 4);
  if (id.empty() || id.size() > 8 || id.find_first_not_of("0123456789abcdef") != std::string::npos) return {};
  return folder + "/" + detail::kWindowSocketKind + "." + id;
}

// Removes the native-window entries whose windows are gone. The caller holds the folder lock of window
// sockets, so no window of a missing socket can come to life meanwhile.
int removeOrphanedNativeEntries(const std::string& folder) {
  int removed = 0;
  for (const std::string& path : objectsOfKind(folder, detail::kNativeWindowKind)) {
    const std::string socket = socketOfNativeEntry(folder, path.substr(folder.size() + 1));
    struct stat entry {}, window {};
    if (socket.empty() || lstat(socket.c_str(), &window) == 0 || errno != ENOENT) continue;
    if (lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_uid == geteuid() &&
        unlink(path.c_str()) == 0)
      ++removed;
  }
  return removed;
}

}  // namespace

int removeStaleRuntimeObjects() {
  const std::string folder = chosenRuntimePath();
  if (!checkPrivateDirectory(folder).empty()) return 0;  // missing, or not ours to touch
  int removed = 0;
  for (const char* kind : {detail::kSectionKind, detail::kMutexKind, detail::kWindowSocketKind}) {
    const bool sockets = std::strcmp(kind, detail::kWindowSocketKind) == 0;
    const std::vector<std::string> paths = objectsOfKind(folder, kind);
    if (paths.empty() && (!sockets || objectsOfKind(folder, detail::kNativeWindowKind).empty())) continue;
    // Busy, or a lock that is not ours: this kind waits for the next clean-up.
    const detail::FolderLock lock(folder, kind, detail::FolderLock::Wait::Never);
    if (!lock.held()) continue;
    for (const std::string& path : paths)
      if (sockets ? removeUnlistenedSocket(path) : detail::removeUnheldObjectFile(path)) ++removed;
    if (sockets) removed += removeOrphanedNativeEntries(folder);
  }
  return removed;
}

void removeStaleRuntimeObjectsNowAndThen() {
  // Plain atomics: windows may still be made by static destructors, after other statics are gone.
  static std::atomic<pid_t> cleanedBy{0};  // a forked child cleans on its own schedule
  static std::atomic<std::uint64_t> cleanedAt{0};
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t nowMs = static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (cleanedBy.load() == getpid() && nowMs - cleanedAt.load() < kCleanIntervalMs) return;
  cleanedBy = getpid();
  cleanedAt = nowMs;
  removeStaleRuntimeObjects();
}

}  // namespace winsys
