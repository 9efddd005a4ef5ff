#include "hostile_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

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
    lock.unlock();
    const bool met = releaseReader() | releaseWriter();
    lock.lock();
    opened_ = opened_ || met;
  }
}

bool WatchedFifo::releaseReader() {
  // Opening the writing end without blocking succeeds only while a reader has the pipe open.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool WatchedFifo::releaseWriter() {
  // The reading end always opens; it frees a writer that waits for a reader, and takes what it writes
  // until it closes (so that it does not die of a broken pipe).
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool met = false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;  // no writer (any more)
    if (got < 0 && errno != EAGAIN && errno != EINTR) break;
    met = true;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 50);
  }
  ::close(fd);
  return met;
}

const char* hostileKindName(HostileKind kind) {
  switch (kind) {
    case HostileKind::Fifo: return "fifo";
    case HostileKind::Folder: return "folder";
    case HostileKind::DeviceLink: return "link to a device";
  }
  return "?";
}

HostileEntry::HostileEntry(std::string path, HostileKind kind) : path_(std::move(path)) {
  switch (kind) {
    case HostileKind::Fifo:
      fifo_ = std::make_unique<WatchedFifo>(path_);
      created_ = fifo_->created();
      break;
    case HostileKind::Folder:
      created_ = ::mkdir(path_.c_str(), 0700) == 0;
      if (created_) std::ofstream(path_ + "/inside") << "kept";
      break;
    case HostileKind::DeviceLink: {
      // A reader that writes through the link must not reach a device of the machine: as root it
      // could put a file in its place. A node of our own stands in where it can be made.
      device_ = path_ + ".device";
      if (::mknod(device_.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) device_.clear();
      created_ = ::symlink(device_.empty() ? "/dev/zero" : device_.c_str(), path_.c_str()) == 0;
      break;
    }
  }
  struct stat st {};
  if (created_ && ::lstat(path_.c_str(), &st) == 0) inode_ = st.st_ino;
  made_ = std::chrono::steady_clock::now();
}

HostileEntry::~HostileEntry() {
  fifo_.reset();
  std::error_code ignored;
  if (created_) std::filesystem::remove_all(path_, ignored);
  if (!device_.empty()) ::unlink(device_.c_str());
}

std::string HostileEntry::verdict() {
  std::string problems;
  if (std::chrono::steady_clock::now() - made_ >= std::chrono::seconds(2)) problems += "blocked; ";
  if (fifo_ && fifo_->takeOpened()) problems += "the pipe was opened; ";
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || st.st_ino != inode_) problems += "the entry was replaced; ";
  struct stat device {};
  if (!device_.empty() && (::lstat(device_.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)))
    problems += "the device was replaced; ";
  if (S_ISDIR(st.st_mode)) {
    std::ifstream inside(path_ + "/inside");
    std::string text;
    inside >> text;
    if (text != "kept") problems += "the folder lost its file; ";
  }
  return problems;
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
