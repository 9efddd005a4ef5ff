/*
 * Runs the sockets and threads of one plug-in. The constructor publishes the folder and starts
 * acceptLoop, which waits on the listeners and stopFd_ and gives each accepted connection a thread
 * in serve; that thread passes messages to the camera. stop wakes all of them, through stopFd_,
 * the cut connections and stopped_, and the destructor joins them. mutex_ guards connections_ and
 * workers_.
 */
#include "plug_session.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "camdriver/device_root.h"
#include "camdriver/wire.h"
#include "camsim/simulator.h"
#include "winsys/errors.h"

namespace camsim {

namespace fs = std::filesystem;

bool Connection::send(std::uint8_t type, const Bytes& payload) {
  // Both parts go out in one sendmsg call, so the type byte and payload arrive as a single message
  // without being copied together first.
  iovec parts[2] = {{&type, 1}, {const_cast<std::uint8_t*>(payload.data()), payload.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  std::lock_guard<std::mutex> lock(sendMutex_);
  ssize_t n;
  // MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would end the process.
  while ((n = ::sendmsg(fd_.get(), &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(payload.size() + 1);
}

// shutdown wakes a thread blocked in recv but keeps the descriptor open, so its number cannot be
// reused while that thread still holds it.
void Connection::cut() { ::shutdown(fd_.get(), SHUT_RDWR); }

PlugSession::PlugSession(SimCamera& camera, std::string devicePath)
    : camera_(camera), devicePath_(std::move(devicePath)), stopFd_(::eventfd(0, EFD_CLOEXEC)) {
  // Built under a hidden name and renamed, so that a lookup never sees half a device.
  const fs::path final(devicePath_);
  const fs::path building = final.parent_path() / ("." + final.filename().string() + ".new");
  std::error_code error;
  fs::create_directories(final.parent_path(), error);
  ::chmod(final.parent_path().c_str(), 0700);
  // Clears what an unfinished earlier attempt may have left under this name.
  fs::remove_all(building, error);
  if (::mkdir(building.c_str(), 0700) != 0) throw std::runtime_error("cannot create " + building.string());
  for (const std::string& endpoint : camera_.endpoints()) {
    camdriver::UniqueFd listener = camdriver::listenSeqPacket((building / endpoint).string());
    if (!listener) {
      fs::remove_all(building, error);
      throw std::runtime_error("cannot listen at " + (building / endpoint).string() + ": " + std::strerror(errno));
    }
    listeners_.emplace_back(endpoint, std::move(listener));
  }
  if (::rename(building.c_str(), final.c_str()) != 0) {
    fs::remove_all(building, error);
    throw std::runtime_error("cannot publish " + devicePath_);
  }
  // Started last, since acceptLoop reads listeners_ without a lock and the list must be complete
  // by then.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

PlugSession::~PlugSession() {
  stop();
  // The acceptor goes first, so that no worker can be added after the swap below. The workers are
  // joined without mutex_, because serve needs it to take its connection off the list.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

void PlugSession::removeFolder() {
  const fs::path path(devicePath_);
  const fs::path gone = path.parent_path() / ("." + path.filename().string() + ".gone");
  std::error_code error;
  // The rename makes the path vanish in one step, so a lookup does not meet a half-emptied folder.
  if (::rename(path.c_str(), gone.c_str()) == 0) {
    fs::remove_all(gone, error);
  } else {
    fs::remove_all(path, error);
  }
}

void PlugSession::stop() {
  if (stopping_.exchange(true)) return;
  removeFolder();
  const std::uint64_t one = 1;
  // Nothing reads the eventfd, so it stays readable and poll returns even if it is entered later.
  [[maybe_unused]] const ssize_t ignored = ::write(stopFd_.get(), &one, sizeof one);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& connection : connections_) connection->cut();
  // Notifying under mutex_ closes the gap between a sleeper's check of stopping_ and its wait,
  // where a wake-up could get lost.
  stopped_.notify_all();
}

bool PlugSession::sleepFor(std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto isStopped = [this] { return stopping_.load(); };
  if (ms == 0) {
    stopped_.wait(lock, isStopped);
  } else {
    stopped_.wait_for(lock, std::chrono::milliseconds(ms), isStopped);
  }
  return !stopping_.load();
}

std::shared_ptr<Connection> PlugSession::latest(const std::string& endpoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Connections are appended as they open, so the search from the back finds the newest.
  for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
    if ((*it)->endpoint() == endpoint) return *it;
  return nullptr;
}

void PlugSession::acceptLoop() {
  std::vector<pollfd> polls;
  for (const auto& listener : listeners_) polls.push_back({listener.second.get(), POLLIN, 0});
  polls.push_back({stopFd_.get(), POLLIN, 0});
  while (!stopping_.load()) {
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // stopFd_ is the last entry, which keeps the index of each listener equal to its index in
    // polls.
    if (polls.back().revents) return;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
      if (polls[i].revents & POLLIN) accept(listeners_[i].first, listeners_[i].second.get());
    reapFinished();
  }
}

void PlugSession::accept(const std::string& endpoint, int listener) {
  camdriver::UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd) return;
  if (!camdriver::peerIsTrusted(fd.get())) {
    camera_.peerRefused();
    return;  // closed without a hello: the host's open fails
  }
  auto connection = std::make_shared<Connection>(endpoint, std::move(fd));
  Bytes hello(4, 0);
  if (camera_.refuseOpen(endpoint)) {
    const DWORD refused = ERROR_GEN_FAILURE;
    std::memcpy(hello.data(), &refused, 4);
    connection->send(camdriver::wire::kHello, hello);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // stop cuts connections under the same mutex_: a connection is either in the list by then or
  // turned away here.
  if (stopping_.load()) return;
  // The hello goes out before the connection is listed or served, so no reply can overtake it.
  connection->send(camdriver::wire::kHello, hello);
  connections_.push_back(connection);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([this, connection, finished] { serve(connection, finished); }), finished});
}

void PlugSession::serve(std::shared_ptr<Connection> connection, std::shared_ptr<std::atomic<bool>> finished) {
  Bytes buffer(camdriver::wire::kMaxMessage);
  for (;;) {
    const ssize_t n = ::recv(connection->fd(), buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || stopping_.load()) break;
    camera_.onMessage(*this, *connection, Bytes(buffer.begin(), buffer.begin() + n));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
      if (it->get() == connection.get()) {
        connections_.erase(it);
        break;
      }
  }
  // Set as the last act, so that the join in reapFinished has next to nothing to wait for.
  finished->store(true);
}

void PlugSession::reapFinished() {
  std::vector<Worker> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished->load()) {
        done.push_back(std::move(*it));
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Worker& worker : done) worker.thread.join();
}

}  // namespace camsim
