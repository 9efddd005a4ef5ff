// The camera page's frame read: open and map the two hand-over blocks, check the count, copy the
// frame out and decode the JPEG. Against a bare decode of the same bytes from memory; "vs_bare_decode"
// is the ratio.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <chrono>

#include "bench_support.h"
#include "framehandover.h"
#include "zamo_frame_handover.h"

namespace {

// Red and green ramp with x and y and wrap at 256, while blue mixes both: pixel (300, 10) gets 44,
// 10 and 38. The picture is the same on every run.
QByteArray cameraLikeJpeg() {
  QImage image(1024, 768, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 80);
  return bytes;
}

void BM_FrameFromHandOver(benchmark::State& state) {
  const QByteArray jpeg = cameraLikeJpeg();
  zamoprotocol::FrameHandOver writer;
  // Published once, ahead of both timings, so the loop measures only the reading side.
  if (!writer.publish(jpeg.constData(), jpeg.size(), RECT{0, 0, 1024, 768})) {
    state.SkipWithError("the hand-over blocks could not be made");
    return;
  }

  constexpr int kBaselineRounds = 20;
  const auto baselineStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kBaselineRounds; ++i) {
    QPixmap picture;
    // Decodes into a QPixmap because the hand-over read fills one too; the conversion to a pixmap
    // then weighs on both sides. Naming the format spares Qt from probing for it.
    benchmark::DoNotOptimize(picture.loadFromData(reinterpret_cast<const uchar*>(jpeg.constData()),
                                                  static_cast<uint>(jpeg.size()), "JPEG"));
  }
  const double baseline = std::chrono::duration<double>(std::chrono::steady_clock::now() - baselineStart).count();

  const auto start = std::chrono::steady_clock::now();
  std::int64_t frames = 0;
  for (auto _ : state) {
    QPixmap picture;
    benchmark::DoNotOptimize(readHandedOverFrame(picture));
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Both sides are per picture: 100 frames in 1.1 s against 20 bare decodes in 0.2 s give 11 ms /
  // 10 ms = 1.1.
  state.counters["vs_bare_decode"] = (seconds / frames) / (baseline / kBaselineRounds);
}
BENCHMARK(BM_FrameFromHandOver)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed;
  // QPixmap in turn needs that object to exist.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return benchsupport::runInPrivateFolders(argc, argv);
}
