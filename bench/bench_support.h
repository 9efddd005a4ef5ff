#pragma once
// Pieces shared by the benchmark programs: private runtime folders for one run, a forked peer, and a
// reporter that keeps each benchmark's time for the ratios printed at the end.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Where the private folders go: in memory where the machine has /dev/shm, as a user's session folder
// is (a runtime folder on disk would add the disk's costs to every named object opened).
inline std::string memoryFolder() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
}

// A private runtime folder, registry and device root for this run, removed at the end.
class PrivateFolders {
public:
  explicit PrivateFolders(const std::string& base = memoryFolder()) {
    std::string pattern = base + "/zamo-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    setenv("ZAMO_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    setenv("ZAMO_REGISTRY", (dir_ + "/registry.db").c_str(), 1);
    setenv("ZAMO_DEVICE_ROOT", (dir_ + "/devices").c_str(), 1);
  }
  ~PrivateFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
  std::string dir_;
};

// A forked peer process running body; killed and reaped when the benchmark ends.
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

// Keeps the time per iteration of every run (of the "median" aggregate when there are repetitions),
// by "<function>/<first argument>" or "<function>", besides printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
  RecordingReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.benchmark_name();
      const std::size_t first = name.find('/');
      std::string key = name.substr(0, first);
      if (first != std::string::npos) {
        const std::string next = name.substr(first + 1, name.find('/', first + 1) - first - 1);
        if (!next.empty() && next.find_first_not_of("0123456789") == std::string::npos) key += "/" + next;
      }
      times[key] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double ratio(const std::string& measured, const std::string& baseline) const {
    auto m = times.find(measured);
    auto b = times.find(baseline);
    if (m == times.end() || b == times.end() || b->second <= 0) return -1;
    return m->second / b->second;
  }
  std::map<std::string, double> times;
};

// The machine may be busy with other work: benchmarks that are compared run in several repetitions,
// interleaved with the others, and the ratios compare their medians. (The fastest repetition is no
// good measure: a raw socket ping-pong now and then runs several times faster than usual, when both
// ends happen to share a processor.)
constexpr int kRepetitions = 5;

// Runs the benchmarks with the given reporter, in rounds until good(reporter) holds or `rounds`
// rounds have run; each round starts with no times recorded. The repetitions of different benchmarks
// interleave. A limit checked on a shared machine needs the rounds: now and then another program's
// load falls on one side of a comparison for a whole round.
template <class Good>
void runBenchmarksUntil(int argc, char** argv, RecordingReporter& reporter, int rounds, Good good) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  for (int round = 0; round < rounds; ++round) {
    reporter.times.clear();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (good(reporter)) break;
  }
  benchmark::Shutdown();
}

// Runs the benchmarks once with the given reporter.
inline void runBenchmarks(int argc, char** argv, RecordingReporter& reporter) {
  runBenchmarksUntil(argc, argv, reporter, 1, [](const RecordingReporter&) { return true; });
}

// The main of a benchmark program that prints no ratios of its own: runs the benchmarks in private
// folders.
inline int runInPrivateFolders(int argc, char** argv) {
  PrivateFolders folders;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchsupport
