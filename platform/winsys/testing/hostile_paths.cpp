#include "hostile_paths.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace testenv {

WatchedFifo::WatchedFifo(std::string path) : path_(std::move(path)) {
  created_ = ::mkfifo(path_.c_str(), 0600) == 0;
  if (created_) watcher_ = std::thread([this] { watch(); });
}

WatchedFifo::~WatchedFifo() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

bool WatchedFifo::takeOpened() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(opened_, false);
}

void WatchedFifo::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
    // Opening the writing end without blocking succeeds only while a reader has the pipe open.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      opened_ = true;
      ::close(fd);
    }
  }
}

namespace {
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: the calling thread
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

NoPermissionOverride::NoPermissionOverride() {
  __user_cap_data_struct data[2] = {};
  if (!capabilities(data, false)) return;
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  data[0].effective &= ~kOverrides;
  changed_ = capabilities(data, true);
}

NoPermissionOverride::~NoPermissionOverride() {
  if (!changed_) return;
  __user_cap_data_struct data[2] = {};
  if (!capabilities(data, false)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  capabilities(data, true);
}

}  // namespace testenv
