// The player's CPU time per frame while it plays the simulated camera, and that of host and player
// together while a camera page plays, beside a bare decode of the same camera picture in this process
// (the one piece of work per frame that cannot be avoided). Each program runs as its own process; the
// CPU times come from their process CPU clocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <thread>
#include <time.h>
#include <string>
#include <vector>

#include "bench_support.h"
#include "camsim/frames.h"
#include "camsim/simulator.h"
#include "winsys/window.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"
#include "zamo_frame_decoder.h"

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

// Starts a program whose standard output goes to the returned descriptor (non-blocking); -1 when it
// could not start.
pid_t spawnReading(const std::vector<std::string>& arguments, int* output) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  *output = ends[0];
  return pid;
}

// True once the program's output so far (kept in seen) holds the line.
bool outputHasLine(int output, std::string& seen, const std::string& line) {
  char chunk[4096];
  for (ssize_t got; (got = read(output, chunk, sizeof chunk)) > 0;) seen.append(chunk, static_cast<std::size_t>(got));
  return seen.find(line + "\n") != std::string::npos;
}

int run(const std::vector<std::string>& arguments) {
  const pid_t pid = spawn(arguments);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// User plus system time of a process (all its threads) in seconds, to the nanosecond: the clock ticks of
// /proc are as long as a tenth of the time a frame costs.
double cpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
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

// Where the benchmark runs on a display the programs use it; elsewhere they run offscreen.
void chooseDisplay() {
  if (!getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool registerCameraControl(benchmark::State& state, const std::string& bin) {
  if (run({bin + "/regsvr32", "/s", bin + "/../lib/ZM_ZozivoravIvu.so"}) == 0) return true;
  state.SkipWithError("the camera control could not be registered");
  return false;
}

void BareDecode(benchmark::State& state) {
  const camsim::Bytes jpeg = camsim::encodeFrame(1024, 768, 1);
  for (auto _ : state) {
    QImage picture;
    picture.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()));
    benchmark::DoNotOptimize(picture.constBits());
  }
}

// The same frame decoded by libjpeg-turbo straight into the picture's pixel layout, as the player now
// decodes: the stricter baseline (no conversion pass, no format probing).
void DirectDecode(benchmark::State& state) {
  const camsim::Bytes jpeg = camsim::encodeFrame(1024, 768, 1);
  for (auto _ : state) {
    const QImage picture = zamoprotocol::decodeFrame(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    benchmark::DoNotOptimize(picture.constBits());
  }
}

void PlayerCpuPerFrame(benchmark::State& state) {
  const std::string bin = programFolder();
  if (!registerCameraControl(state, bin)) return;
  camsim::Simulator simulator;
  simulator.plug(1);
  chooseDisplay();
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

// The player that the host started: its child named ZamoPlayer; -1 while there is none.
pid_t childPlayer(pid_t host) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == host && line.substr(open + 1, close - open - 1) == "ZamoPlayer") return std::stoi(name);
  }
  return -1;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The whiteboard with a camera page open: the CPU time of host and player together per frame that the
// camera served (every served frame is one the player played and the page took), from a few frames
// after the page has opened (opening it, which reopens the camera, is no frame's work). Run on a
// display (for example under xvfb-run) the programs use it, and a player that other windows cover is
// not painted.
void HostAndPlayerCpuPerFrame(benchmark::State& state) {
  const std::string bin = programFolder();
  if (!registerCameraControl(state, bin)) return;
  camsim::Simulator simulator;
  camsim::SimCamera& camera = simulator.plug(1);
  chooseDisplay();
  setenv("ZAMO_PLUGIN_DIR", (bin + "/../plugins").c_str(), 1);
  setenv("ZAMO_BIN_DIR", bin.c_str(), 1);
  int output = -1;
  const pid_t host =
      spawnReading({bin + "/Velliqor", "--script", "wait 500; trigger zamo.open; wait 600000; quit"}, &output);
  pid_t player = -1;
  std::string said;
  std::uint32_t framesOpen = 0;
  const bool playing = waitFor([&] { return (player = childPlayer(host)) > 0; }, 30000) &&
                       waitFor([&] { return outputHasLine(output, said, "ok trigger zamo.open"); }, 60000) &&
                       waitFor([&] { return (framesOpen = camera.state().frames) > 0; }, 30000) &&
                       waitFor([&] { return camera.state().frames >= framesOpen + 5; }, 30000);
  for (auto _ : state) {
    if (!playing) {
      state.SkipWithError("the camera page did not play");
      break;
    }
    const double hostBefore = cpuSeconds(host), playerBefore = cpuSeconds(player);
    const std::uint32_t framesBefore = camera.state().frames;
    const auto start = std::chrono::steady_clock::now();
    waitFor([&] { return camera.state().frames >= framesBefore + 2 * kFrames; }, 60000);
    const std::uint32_t frames = camera.state().frames - framesBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frames == 0) {
      state.SkipWithError("no frames");
      break;
    }
    const double hostPerFrame = (cpuSeconds(host) - hostBefore) / frames;
    const double playerPerFrame = (cpuSeconds(player) - playerBefore) / frames;
    state.SetIterationTime(hostPerFrame + playerPerFrame);
    // Each side's share, in milliseconds per frame.
    state.counters["host_ms"] = hostPerFrame * 1000;
    state.counters["player_ms"] = playerPerFrame * 1000;
    state.counters["frames_per_s"] = frames / seconds;
  }
  // The host ends by signal here and leaves its player behind: end both.
  kill(host, SIGTERM);
  waitpid(host, nullptr, 0);
  if (player > 0) kill(player, SIGKILL);
  if (output >= 0) close(output);
}

BENCHMARK(BareDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayerCpuPerFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HostAndPlayerCpuPerFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RecordingReporter reporter;
  {
    // The shared pictures live in the runtime folder: in memory, as under a user's session, not on disk.
    benchsupport::PrivateFolders folders;
    benchsupport::runBenchmarks(argc, argv, reporter);
  }
  const double ratio = reporter.ratio("PlayerCpuPerFrame", "BareDecode");
  if (ratio >= 0) std::printf("player CPU time per frame / bare decode of one frame: %.2f\n", ratio);
  const double both = reporter.ratio("HostAndPlayerCpuPerFrame", "BareDecode");
  if (both >= 0) std::printf("host and player CPU time per frame / bare decode of one frame: %.2f\n", both);
  const double direct = reporter.ratio("HostAndPlayerCpuPerFrame", "DirectDecode");
  if (direct >= 0) std::printf("host and player CPU time per frame / direct decode of one frame: %.2f\n", direct);
  return 0;
}
