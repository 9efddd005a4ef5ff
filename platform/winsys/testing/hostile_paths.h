#pragma once
// Paths that readers of the user's files must refuse without blocking, for tests.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

// A named pipe at path that nobody may open. Should a reader or a writer open it (and so block the thread
// that does), the watch opens the other end, so that the test goes on and fails instead of hanging.
class WatchedFifo {
public:
  explicit WatchedFifo(std::string path);
  ~WatchedFifo();
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  bool created() const { return created_; }
  // Whether a reader or a writer has had the pipe open since the last call.
  bool takeOpened();

private:
  void watch();
  bool releaseReader();
  bool releaseWriter();

  std::string path_;
  bool created_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool opened_ = false;
  std::thread watcher_;
};

enum class HostileKind { Fifo, Folder, DeviceLink };
const char* hostileKindName(HostileKind kind);
constexpr HostileKind kHostileKinds[] = {HostileKind::Fifo, HostileKind::Folder, HostileKind::DeviceLink};

// Something that is not a regular file at path (a pipe, a folder holding a file, a link to a device that
// reads as zeros: a node of the test's own beside path where it may make one, else /dev/zero),
// removed again when the object goes.
class HostileEntry {
public:
  HostileEntry(std::string path, HostileKind kind);
  ~HostileEntry();
  HostileEntry(const HostileEntry&) = delete;
  HostileEntry& operator=(const HostileEntry&) = delete;

  bool created() const { return created_; }
  // What went wrong since it was made: "" when the entry stands as it was made, was never opened (a
  // pipe) and nobody took two seconds or more (a reader that blocked); else what happened.
  std::string verdict();

private:
  std::string path_;
  std::string device_;  // the device node the link leads to, when the test made one
  bool created_ = false;
  ino_t inode_ = 0;
  std::chrono::steady_clock::time_point made_;
  std::unique_ptr<WatchedFifo> fifo_;
};

// While it lives, the calling thread keeps no right to override file permissions, so that a test run as
// root meets an unwritable folder as a user does. Other threads are not touched.
class NoPermissionOverride {
public:
  NoPermissionOverride();
  ~NoPermissionOverride();
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
  unsigned effective_[2] = {};
  bool changed_ = false;
};

}  // namespace testenv
