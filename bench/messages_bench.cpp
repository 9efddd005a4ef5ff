// Inter-process messages against raw Unix sockets between the same two processes:
//   request round trip of 100 bytes   vs  a raw SOCK_SEQPACKET ping-pong of 100 bytes
//   one-way 1 MiB messages            vs  a raw 1 MiB transfer over a stream socket
// Prints the ratios; exits with 1 when a round trip costs more than 10 raw ping-pongs (not in a
// sanitizer build, whose instrumentation slows the library's code but not the raw system calls).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "winsys/window.h"
#include "wox/interproc_receiver.h"
#include "wox/interproc_sender.h"

namespace {

constexpr std::size_t kRequestSize = 100;
constexpr std::size_t kBigMessage = 1 << 20;
constexpr unsigned kTimeoutMs = 10000;
constexpr double kRoundTripLimit = 10.0;

// A forked peer; killed and reaped when the benchmark ends.
class Peer {
public:
  template <class Body>
  explicit Peer(Body body) {
    pid_ = fork();
    if (pid_ == 0) _exit(body());
  }
  ~Peer() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

private:
  pid_t pid_;
};

bool readAll(int fd, char* buffer, std::size_t length) {
  while (length > 0) {
    const ssize_t n = read(fd, buffer, length);
    if (n <= 0) return false;
    buffer += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const char* buffer, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, buffer, length);
    if (n <= 0) return false;
    buffer += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

struct EchoListener : wox::InterProcMsgListener {
  void onRequest(const std::vector<char>& request, std::vector<char>& reply, unsigned) override { reply = request; }
  void onData(const std::vector<char>& message) override { benchmark::DoNotOptimize(message.data()); }
};

// The peer of the transport benchmarks: receiver "bench.peer" until killed. Tells through the pipe
// when it is listed.
int serveReceiver(int ready) {
  EchoListener listener;
  wox::InterProcMsgReceiver receiver("bench", "peer", true);
  if (!receiver.start(nullptr, nullptr, &listener)) return 2;
  const char token = 1;
  if (write(ready, &token, 1) != 1) return 3;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  return 0;
}

void waitReady(int fd) {
  char token = 0;
  if (read(fd, &token, 1) != 1) std::abort();
}

void RawPingPong100(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds);
  Peer peer([&] {
    close(fds[0]);
    char buffer[kRequestSize];
    for (;;) {
      const ssize_t n = recv(fds[1], buffer, sizeof buffer, 0);
      if (n <= 0 || send(fds[1], buffer, static_cast<std::size_t>(n), 0) != n) return 0;
    }
  });
  close(fds[1]);
  std::vector<char> message(kRequestSize, 'p');
  for (auto _ : state) {
    send(fds[0], message.data(), message.size(), 0);
    recv(fds[0], message.data(), message.size(), 0);
  }
  close(fds[0]);
}

void RequestRoundTrip100(benchmark::State& state) {
  int ready[2];
  if (pipe(ready) != 0) std::abort();
  Peer peer([&] { return serveReceiver(ready[1]); });
  waitReady(ready[0]);
  wox::InterProcMsgSender sender("bench", "peer", 1024);
  const std::vector<char> request(kRequestSize, 'r');
  std::vector<char> reply;
  for (auto _ : state) {
    if (!sender.request(request, reply, kTimeoutMs)) state.SkipWithError("request failed");
  }
  close(ready[0]);
  close(ready[1]);
}

void RawTransfer1MiB(benchmark::State& state) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  Peer peer([&] {
    close(fds[0]);
    std::vector<char> buffer(kBigMessage);
    const char ack = 1;
    while (readAll(fds[1], buffer.data(), buffer.size()) && writeAll(fds[1], &ack, 1)) {
    }
    return 0;
  });
  close(fds[1]);
  std::vector<char> message(kBigMessage, 'm');
  for (auto _ : state) {
    char ack = 0;
    writeAll(fds[0], message.data(), message.size());
    readAll(fds[0], &ack, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigMessage));
  close(fds[0]);
}

void OneWay1MiB(benchmark::State& state) {
  int ready[2];
  if (pipe(ready) != 0) std::abort();
  Peer peer([&] { return serveReceiver(ready[1]); });
  waitReady(ready[0]);
  wox::InterProcMsgSender sender("bench", "peer", 1024);
  const std::vector<char> message(kBigMessage, 'm');
  for (auto _ : state) {
    if (!sender.send(message, kTimeoutMs)) state.SkipWithError("send failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigMessage));
  close(ready[0]);
  close(ready[1]);
}

// The machine may be busy with other work: every benchmark runs in several repetitions, interleaved
// with the others, and the ratios compare the fastest repetitions.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
constexpr int kRepetitions = 5;

BENCHMARK(RawPingPong100)->UseRealTime()->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);
BENCHMARK(RequestRoundTrip100)->UseRealTime()->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);
BENCHMARK(RawTransfer1MiB)->UseRealTime()->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);
BENCHMARK(OneWay1MiB)->UseRealTime()->Repetitions(kRepetitions)->ComputeStatistics("min", fastest);

// Keeps the fastest time per iteration of every benchmark besides printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
  RecordingReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred) {
        const std::string name = run.benchmark_name();
        times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

double ratio(const std::map<std::string, double>& times, const char* measured, const char* baseline) {
  auto m = times.find(measured);
  auto b = times.find(baseline);
  if (m == times.end() || b == times.end() || b->second <= 0) return -1;
  return m->second / b->second;
}

}  // namespace

int main(int argc, char** argv) {
  // A private runtime folder and registry for this run.
  char pattern[] = "/tmp/zamo-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string dir = pattern;
  setenv("ZAMO_RUNTIME_DIR", (dir + "/run").c_str(), 1);
  setenv("ZAMO_REGISTRY", (dir + "/registry.db").c_str(), 1);

  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);

  const double roundTrip = ratio(reporter.times, "RequestRoundTrip100", "RawPingPong100");
  const double oneWay = ratio(reporter.times, "OneWay1MiB", "RawTransfer1MiB");
  std::printf("request round trip / raw ping-pong: %.2f (limit %.0f)\n", roundTrip, kRoundTripLimit);
  std::printf("one-way 1 MiB / raw 1 MiB transfer: %.2f\n", oneWay);
  if (roundTrip < 0) return 0;  // filtered out
#ifdef ZAMO_SANITIZED_BUILD
  std::printf("sanitizer build: the limit is not enforced\n");
  return 0;
#else
  return roundTrip <= kRoundTripLimit ? 0 : 1;
#endif
}
