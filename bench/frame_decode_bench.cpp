// Decoding a camera frame into the player's picture, against a bare libjpeg decode of the same frame
// into RGB. The counter "vs_bare_libjpeg" is the ratio.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <memory>

#include "camsim/frames.h"
#include "read_image_thread.h"

namespace {

// Times the bare decodes by hand before the measured loop, so both sides of the ratio come from
// the same process and the same encoded frame.
void BM_ReaderDecode(benchmark::State& state) {
  const camsim::Bytes jpeg = camsim::encodeFrame(1024, 768, 42);
  const char* bytes = reinterpret_cast<const char*>(jpeg.data());
  const int size = static_cast<int>(jpeg.size());

  constexpr int kBaselineRounds = 20;
  camsim::Bytes rgb;
  int width = 0, height = 0;
  const auto rawStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kBaselineRounds; ++i) benchmark::DoNotOptimize(camsim::decodeJpeg(jpeg, &rgb, &width, &height));
  const double rawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - rawStart).count();

  std::int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The decoded picture is owned here and freed at the end of each iteration, so its release
    // counts in the measured time.
    std::unique_ptr<QImage> picture(ReadImageThread::decode(bytes, size));
    if (!picture) {
      state.SkipWithError("the frame did not decode");
      // Leaving here skips the counters below, whose ratio divides by the number of frames.
      return;
    }
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetBytesProcessed(frames * size);
  state.counters["frame_bytes"] = size;
  // Time per frame over time per bare decode: 200 frames in 1.2 s (6 ms) against 20 rounds in 0.1
  // s (5 ms) give 1.2.
  state.counters["vs_bare_libjpeg"] = (seconds / frames) / (rawSeconds / kBaselineRounds);
}
BENCHMARK(BM_ReaderDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
