// The player's CPU time per frame while it plays the simulated camera, beside a bare decode of the
// same camera picture in this process (the one piece of work per frame that cannot be avoided).
// The player runs as its own process; its CPU time comes from /proc.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "camsim/frames.h"
#include "camsim/simulator.h"
#include "winsys/window.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

extern char** environ;

namespace {

constexpr int kFrames = 25;

std::string programFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// Starts a program with arguments; its process id, -1 when it could not start.
pid_t spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int run(const std::vector<std::string>& arguments) {
  const pid_t pid = spawn(arguments);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// User plus system time of a process in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoul(field);
    if (index == 15) {
      stime = std::stoul(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct FrameCounter : wox::InterProcMsgListener {
  int frames = 0;
  void onData(const std::vector<char>& message) override {
    if (message == std::vector<char>{2, 0, 16}) ++frames;
  }
};

void pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  MSG msg;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    winsys::waitMessageQueue(20);
  }
}

void BareDecode(benchmark::State& state) {
  const camsim::Bytes jpeg = camsim::encodeFrame(1024, 768, 1);
  for (auto _ : state) {
    QImage picture;
    picture.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()));
    benchmark::DoNotOptimize(picture.constBits());
  }
}

void PlayerCpuPerFrame(benchmark::State& state) {
  const std::string bin = programFolder();
  if (run({bin + "/regsvr32", "/s", bin + "/../lib/ZM_ZozivoravIvu.so"}) != 0) {
    state.SkipWithError("the camera control could not be registered");
    return;
  }
  camsim::Simulator simulator;
  simulator.plug(1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const pid_t player = spawn({bin + "/ZamoPlayer", ""});
  FrameCounter counter;
  wox::InterProcMsgReceiver receiver;
  receiver.setAutoName("ZamoPlayer");
  receiver.start(nullptr, nullptr, &counter);
  wox::InterProcMsgSender sender("ZamoPlayer", "action", 1024);
  std::vector<char> connect = {0};
  const std::string part = receiver.getReceiverName();
  const std::uint32_t length = static_cast<std::uint32_t>(part.size());
  connect.insert(connect.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length) + 4);
  connect.insert(connect.end(), part.begin(), part.end());
  std::vector<char> reply;
  pumpUntil([&] { return sender.request(connect, reply, 5000) && reply.size() == 4; }, 30000);
  pumpUntil([&] { return counter.frames >= 1; }, 30000);  // playing, first frame out
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(player);
    const int framesBefore = counter.frames;
    pumpUntil([&] { return counter.frames >= framesBefore + kFrames; }, 60000);
    const int frames = counter.frames - framesBefore;
    if (frames <= 0) {
      state.SkipWithError("no frames");
      break;
    }
    state.SetIterationTime((cpuSeconds(player) - cpuBefore) / frames);
  }
  kill(player, SIGTERM);
  waitpid(player, nullptr, 0);
}

BENCHMARK(BareDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerCpuPerFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RecordingReporter reporter;
  {
    benchsupport::PrivateFolders folders;
    benchsupport::runBenchmarks(argc, argv, reporter);
  }
  const double ratio = reporter.ratio("PlayerCpuPerFrame", "BareDecode");
  if (ratio >= 0) std::printf("player CPU time per frame / bare decode of one frame: %.1f\n", ratio);
  return 0;
}
