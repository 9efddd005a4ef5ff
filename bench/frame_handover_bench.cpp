// The frame hand-over against a plain memcpy of the same bytes, in the same run:
//   hand-over = the player's section write, its new-frame notification to the page's receiver in
//               another process, and the reader's copy out of the sections
//   baseline  = one memcpy of the frame's bytes
// Prints the ratios for a typical frame (200 KiB) and the largest one (1 MiB).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "receiver_peer.h"
#include "wox/interproc_sender.h"
#include "zamo_frame_handover.h"

namespace {

constexpr unsigned kTimeoutMs = 10000;

struct NoteListener : wox::InterProcMsgListener {
  void onData(const std::vector<char>& message) override { benchmark::DoNotOptimize(message.data()); }
};

// The page's receiver in its own process.
struct PagePeer {
  NoteListener listener;
  benchsupport::ReceiverPeer peer{"ZamoPlayer", "AUTONAME1", listener};
};

std::vector<char> frameOf(std::size_t size) {
  std::vector<char> frame(size);
  for (std::size_t i = 0; i < size; ++i) frame[i] = static_cast<char>(i * 131 + 7);
  return frame;
}

void PlainMemcpy(benchmark::State& state) {
  const std::vector<char> frame = frameOf(static_cast<std::size_t>(state.range(0)));
  std::vector<char> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

void FrameHandOver(benchmark::State& state) {
  PagePeer page;

  zamoprotocol::FrameHandOver writer;
  wox::InterProcMsgSender notify("ZamoPlayer", "AUTONAME1", 1024);
  const std::vector<char> note = {2, 0, 0x10};
  const std::vector<char> frame = frameOf(static_cast<std::size_t>(state.range(0)));
  zamoprotocol::FrameSizeRecord record{};
  std::vector<char> copy;
  copy.reserve(frame.size());
  for (auto _ : state) {
    if (!writer.publish(frame.data(), static_cast<int>(frame.size()), RECT{0, 0, 1024, 768}))
      state.SkipWithError("publish failed");
    if (!notify.send(note, kTimeoutMs)) state.SkipWithError("notification failed");
    if (!zamoprotocol::readFrameHandOver(record, copy) || copy.size() != frame.size()) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

using benchsupport::kRepetitions;
constexpr int64_t kTypicalFrame = 200 * 1024;
constexpr int64_t kLargestFrame = 1 << 20;

BENCHMARK(PlainMemcpy)->Arg(kTypicalFrame)->Arg(kLargestFrame)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(FrameHandOver)->Arg(kTypicalFrame)->Arg(kLargestFrame)->UseRealTime()->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RecordingReporter reporter;
  {
    benchsupport::PrivateFolders folders;
    benchsupport::runBenchmarks(argc, argv, reporter);
  }
  for (int64_t size : {kTypicalFrame, kLargestFrame}) {
    const std::string suffix = "/" + std::to_string(size);
    const double ratio = reporter.ratio("FrameHandOver" + suffix, "PlainMemcpy" + suffix);
    if (ratio >= 0)
      std::printf("frame hand-over / memcpy of %lld bytes: %.1f\n", static_cast<long long>(size), ratio);
  }
  return 0;
}
