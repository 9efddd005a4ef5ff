#pragma once
// Paths that readers of the user's files must refuse without blocking, for tests.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

// A named pipe at path that no reader may open. Should one open it (and so block the thread that does),
// the watch opens the other end, so that the test goes on and fails instead of hanging.
class WatchedFifo {
public:
  explicit WatchedFifo(std::string path);
  ~WatchedFifo();
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  bool created() const { return created_; }
  // Whether a reader has had the pipe open since the last call.
  bool takeOpened();

private:
  void watch();

  std::string path_;
  bool created_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool opened_ = false;
  std::thread watcher_;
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
