/*
 * Turns text requests into calls on the simulator and its cameras, and the results back into text.
 * run waits on the listening socket, takes one connection at a time and gives each message it
 * receives to handle, whose return value goes back as one packet. handle keeps nothing between
 * requests: what a request changes lives in the simulator or in a camera. send is the client's
 * half of the exchange and needs just the socket path.
 */
#include "camsim/control_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "winsys/runtime.h"

namespace camsim {
namespace {

constexpr std::size_t kMaxRequest = 4096;
// Shared by both ends: handle cuts a log to this length and send receives into a buffer of this
// size, so an answer cut here still fits there.
constexpr std::size_t kMaxAnswer = 1u << 20;

// Two digits per byte without separators, so 0x0A 0xFF gives "0AFF". The "-" for no bytes keeps
// the last column of a log line filled for readers that split at spaces.
std::string hex(const Bytes& bytes) {
  std::string text;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text.empty() ? "-" : text;
}

}  // namespace

// The listener is made from the member, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so socketPath_ must stay declared before
// listener_.
ControlServer::ControlServer(Simulator& simulator, std::string socketPath)
    : simulator_(simulator), socketPath_(std::move(socketPath)), listener_(camdriver::listenSeqPacket(socketPath_)) {
  if (!listener_) throw std::runtime_error("cannot listen at " + socketPath_);
}

ControlServer::~ControlServer() { ::unlink(socketPath_.c_str()); }

std::string ControlServer::defaultSocketPath() { return winsys::runtimeDirectory() + "/camsim.ctl"; }

std::string ControlServer::handle(const std::string& request, bool* stop) {
  std::istringstream words(request);
  std::string verb;
  words >> verb;
  if (verb == "stop") {
    *stop = true;
    return "ok";
  }
  if (verb == "list") {
    std::ostringstream out;
    out << "ok";
    for (SimCamera* camera : simulator_.cameras()) {
      const std::string path = camera->devicePath();
      out << "\n" << camera->id() << " " << camera->model() << " " << (path.empty() ? "-" : path);
    }
    return out.str();
  }
  // Exceptions, such as the one plug throws for model 9, become an error answer, so that a bad
  // request does not end run.
  try {
    if (verb == "plug") {
      int model = 0;
      if (!(words >> model)) return "error: plug <model>";
      SimCamera& camera = simulator_.plug(model);
      return "ok " + std::to_string(camera.id()) + " " + camera.devicePath();
    }
    // The remaining verbs name a camera, so the id is read before the verb is checked: a misspelt
    // verb is reported as unknown when a plugged-in or unplugged camera with that id exists.
    int id = 0;
    if (!(words >> id)) return "error: unknown request or missing camera id";
    SimCamera* camera = simulator_.camera(id);
    if (!camera) return "error: no camera " + std::to_string(id);
    if (verb == "unplug") {
      camera->unplug();
      return "ok";
    }
    if (verb == "replug") {
      // plug does nothing while the camera is plugged in, so the order matters.
      camera->unplug();
      camera->plug();
      return "ok " + camera->devicePath();
    }
    if (verb == "fault") {
      std::string rest, error;
      std::getline(words, rest);
      const auto fault = parseFault(rest, &error);
      if (!fault) return "error: " + error;
      camera->inject(*fault);
      return "ok";
    }
    if (verb == "clear") {
      camera->clearFaults();
      camera->clearLog();
      return "ok";
    }
    if (verb == "log") {
      std::string endpoint;
      // Without a further word endpoint stays empty, which selects the entries of all endpoints.
      words >> endpoint;
      const auto entries = camera->log(endpoint);
      std::ostringstream out;
      out << "ok " << entries.size();
      for (const LogEntry& entry : entries) out << "\n" << entry.endpoint << " " << entry.request << " " << hex(entry.data);
      std::string text = out.str();
      // The cut may fall inside a line, and the count at the front still covers all entries.
      if (text.size() > kMaxAnswer) text.resize(kMaxAnswer);
      return text;
    }
    if (verb == "state") {
      const CameraState s = camera->state();
      std::ostringstream out;
      out << "ok frames=" << s.frames << " resets=" << s.resets << " zoom=" << s.zoom << " focus=" << s.focus
          << " iris=" << s.iris << " autofocus=" << s.autoFocus;
      return out.str();
    }
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
  return "error: unknown request " + verb;
}

void ControlServer::run(int wakeFd) {
  std::string buffer(kMaxRequest, '\0');
  for (;;) {
    pollfd polls[2] = {{listener_.get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(polls, wakeFd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tests for any event, so a hangup on wakeFd ends the server as well as data does.
    if (wakeFd >= 0 && polls[1].revents) return;
    camdriver::UniqueFd peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer || !camdriver::peerIsTrusted(peer.get())) continue;
    // One client at a time; a client that sends nothing for a while is dropped.
    pollfd wait{peer.get(), POLLIN, 0};
    bool stop = false;
    // The ten seconds start anew with each message. Other clients wait in the listener's queue
    // meanwhile, and wakeFd is not looked at until this client is done.
    while (!stop && ::poll(&wait, 1, 10000) > 0) {
      const ssize_t n = ::recv(peer.get(), buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      const std::string answer = handle(buffer.substr(0, static_cast<std::size_t>(n)), &stop);
      ::send(peer.get(), answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    if (stop) return;
  }
}

std::string ControlServer::send(const std::string& socketPath, const std::string& request) {
  DWORD error = 0;
  camdriver::UniqueFd fd = camdriver::connectSeqPacket(socketPath, &error);
  if (!fd || ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0) return std::string();
  std::string answer(kMaxAnswer, '\0');
  const ssize_t n = ::recv(fd.get(), answer.data(), answer.size(), 0);
  return n > 0 ? answer.substr(0, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace camsim
