#pragma once
// One plug-in of a simulated camera: its device folder with the endpoint sockets, the thread that
// accepts connections and one thread per connection. Stopping removes the folder and cuts every
// connection, which the host sees as the device going away.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camdriver/seqpacket.h"
#include "camsim/frames.h"

namespace camsim {

class SimCamera;

class Connection {
public:
  Connection(std::string endpoint, camdriver::UniqueFd fd) : endpoint_(std::move(endpoint)), fd_(std::move(fd)) {}
  const std::string& endpoint() const { return endpoint_; }
  int fd() const { return fd_.get(); }
  // Sends one message: a type byte and the payload. False when the host is gone.
  bool send(std::uint8_t type, const Bytes& payload);
  void cut();

private:
  std::string endpoint_;
  camdriver::UniqueFd fd_;
  std::mutex sendMutex_;
};

class PlugSession {
public:
  // Creates the device folder with its endpoints and starts accepting. Throws std::runtime_error.
  PlugSession(SimCamera& camera, std::string devicePath);
  ~PlugSession();
  PlugSession(const PlugSession&) = delete;
  PlugSession& operator=(const PlugSession&) = delete;

  const std::string& devicePath() const { return devicePath_; }
  // Removes the device folder and cuts all connections; threads end on their own. Idempotent.
  void stop();
  bool stopped() const { return stopping_.load(); }
  // Waits ms milliseconds (0: until stopped); false when the session stopped meanwhile.
  bool sleepFor(std::uint32_t ms);
  // The connection most recently opened on an endpoint, or null.
  std::shared_ptr<Connection> latest(const std::string& endpoint);

private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void acceptLoop();
  void accept(const std::string& endpoint, int listener);
  void serve(std::shared_ptr<Connection> connection, std::shared_ptr<std::atomic<bool>> finished);
  void reapFinished();
  void removeFolder();

  SimCamera& camera_;
  std::string devicePath_;
  std::vector<std::pair<std::string, camdriver::UniqueFd>> listeners_;
  camdriver::UniqueFd stopFd_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<Worker> workers_;
  std::thread acceptor_;
};

}  // namespace camsim
