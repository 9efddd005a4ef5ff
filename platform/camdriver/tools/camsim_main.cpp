// camsim: the simulated camera as a program.
//
//   camsim [--root <device root>] [--control <socket>] [--plug <model>]...
//       plugs the cameras in, prints "ready <control socket>" and serves until "stop", SIGINT or SIGTERM.
//   camsim [--control <socket>] --send "<request>"
//       sends one control request to a running camsim and prints its answer.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "camsim/control_server.h"
#include "camsim/simulator.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: camsim [--root DIR] [--control SOCKET] [--plug MODEL]...\n"
               "       camsim [--control SOCKET] --send REQUEST\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, control, request;
  std::vector<int> models;
  bool sending = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (option == "--root") {
      root = value;
    } else if (option == "--control") {
      control = value;
    } else if (option == "--plug") {
      char* end = nullptr;
      const long model = std::strtol(value.c_str(), &end, 10);
      if (!end || *end || model < 1 || model > 4) return usage();
      models.push_back(static_cast<int>(model));
    } else if (option == "--send") {
      request = value;
      sending = true;
    } else {
      return usage();
    }
  }
  try {
    if (control.empty()) control = camsim::ControlServer::defaultSocketPath();
    if (sending) {
      const std::string answer = camsim::ControlServer::send(control, request);
      std::printf("%s\n", answer.empty() ? "error: no answer" : answer.c_str());
      return answer.compare(0, 2, "ok") == 0 ? 0 : 1;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts, so all inherit it
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

    camsim::Simulator simulator(root);
    for (int model : models) simulator.plug(model);
    camsim::ControlServer server(simulator, control);
    std::printf("ready %s\n", control.c_str());
    std::fflush(stdout);
    server.run(signalFd);
    if (signalFd >= 0) close(signalFd);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "camsim: %s\n", e.what());
    return 1;
  }
}
