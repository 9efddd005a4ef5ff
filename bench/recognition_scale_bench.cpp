// How recognition grows with the ink: pages of 100, 1,000 and 4,000 characters (Japanese through
// zinnia in lines of 50, Latin handwriting in lines of about 50, and two hard cases of the Latin
// reader: a single line of bars and dots heaped at one spot), each read whole. Reported per page: the
// time, and the peak of the memory that the reading allocates beyond what it started with. The
// baseline is the 100-character page of the same kind, measured in the same run: the lines printed at
// the end give time and memory per character at 1,000 and 4,000 as multiples of the baseline's, about
// 1 when the cost grows linearly with the ink (10 and 40 when it grows with its square).
// RECOGNITION_SCALE_LIMIT=<ratio> makes the program fail when a multiple exceeds it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "handwriting_generator.h"
#include "ink_writing.h"
#include "recognition_engine.h"
#include "zinnia_models.h"

// Every allocation of the program counted, zinnia's threads' too: the bytes live now and their peak.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* counted(void* block) {
  if (!block) throw std::bad_alloc();
  const long long now = liveBytes += static_cast<long long>(malloc_usable_size(block));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return block;
}
// The replaced operator new takes its blocks from malloc, so free is the matching release; the
// compiler sees only the inlined new-expression and warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void uncounted(void* block) {
  if (!block) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}
#pragma GCC diagnostic pop
}  // namespace

void* operator new(std::size_t size) { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return counted(std::malloc(size ? size : 1)); }
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { uncounted(block); }

namespace {

constexpr unsigned kEnglish = 0x409;
constexpr size_t kAlternates = 9;
constexpr size_t kPerLine = 50;
const std::vector<int> kSizes{100, 1000, 4000};

std::u16string linesOf(const std::u16string& alphabet, size_t characters) {
  std::u16string text;
  for (size_t i = 0; i < characters; ++i) {
    if (i > 0 && i % kPerLine == 0) text += u'\n';
    text += alphabet[i % alphabet.size()];
  }
  return text;
}

// Words of letters and digits with a blank between them, about kPerLine characters a line (blanks
// are not counted as characters), written by the test generator's hand in lines well apart.
ink::Strokes latinPage(size_t characters) {
  constexpr double kSize = 40;
  const std::u16string words[] = {u"Hello", u"world", u"2024", u"minimum", u"ink", u"Page", u"seven", u"42"};
  ink::testing::HandwritingGenerator generator(2024);
  ink::testing::WritingStyle style;
  style.size = kSize;
  style.variation = 0.5;
  ink::Strokes page;
  std::u16string line;
  size_t written = 0;
  double row = 0;
  const auto writeLine = [&] {
    const ink::Strokes strokes = generator.writeLine(line, style, {40, 40 + row++ * 3 * kSize});
    page.insert(page.end(), strokes.begin(), strokes.end());
    line.clear();
  };
  for (size_t w = 0; written < characters; ++w) {
    const std::u16string word = words[w % std::size(words)].substr(0, characters - written);
    if (line.size() + word.size() >= kPerLine) writeLine();
    line += line.empty() ? word : u' ' + word;
    written += word.size();
  }
  writeLine();
  return page;
}

ink::Strokes bars(size_t count) {
  ink::Strokes strokes;
  for (size_t i = 0; i < count; ++i) strokes.push_back({{i * 20.0, 0}, {i * 20.0, 60}});
  return strokes;
}

ink::Strokes dotsAtOneSpot(size_t count) { return ink::Strokes(count, ink::Stroke{{50, 50}, {51, 50}}); }

struct Kind {
  const char* name;
  unsigned lcid;
  ink::Strokes (*page)(size_t characters);
};
const Kind kKinds[] = {
    {"Japanese", ink::kJapanese, [](size_t n) { return ink::testing::writeText(linesOf(u"\u4e00\u4e8c\u4e09\u5341\u53e3\u4eba\u304f\u3057\u3064\u30ce", n), ink::kJapanese, 40); }},
    {"Latin", kEnglish, latinPage},
    {"LatinBars", kEnglish, bars},
    {"LatinDotsAtOneSpot", kEnglish, dotsAtOneSpot},
};

std::map<std::string, double> peakMegabytes;  // by "<kind>/<characters>"

void BM_ReadPage(benchmark::State& state, const Kind& kind) {
  if (kind.lcid == ink::kJapanese && !ink::zinniaModel(ink::kJapanese)) {
    state.SkipWithError("no Japanese zinnia model installed");
    return;
  }
  const size_t characters = static_cast<size_t>(state.range(0));
  const ink::Strokes page = kind.page(characters);
  double peak = 0;
  bool read = true;
  for (auto _ : state) {
    const long long before = liveBytes.load();
    peakBytes = before;
    const ink::Recognition recognition = ink::recognizeInk(page, kind.lcid, kAlternates);
    peak = std::max(peak, static_cast<double>(peakBytes.load() - before) / (1 << 20));
    benchmark::DoNotOptimize(recognition);
    read = recognition.status == ink::kRecognitionOk;
  }
  state.counters["characters"] = static_cast<double>(characters);
  state.counters["strokes"] = static_cast<double>(page.size());
  state.counters["read"] = read;  // a page with a line the reader cannot read is still timed whole
  state.counters["peak_MB"] = peak;
  peakMegabytes[std::string(kind.name) + "/" + std::to_string(characters)] = peak;
}

void registerPages() {
  for (const Kind& kind : kKinds) {
    auto* bench = benchmark::RegisterBenchmark((std::string("BM_ReadPage_") + kind.name).c_str(), BM_ReadPage, kind);
    for (int size : kSizes) bench->Arg(size);
    bench->Unit(benchmark::kMillisecond)->MinTime(0.2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerPages();
  benchsupport::RecordingReporter reporter;
  benchsupport::runBenchmarks(argc, argv, reporter);
  const char* limitText = std::getenv("RECOGNITION_SCALE_LIMIT");
  const double limit = limitText ? std::atof(limitText) : 0;
  bool withinLimit = true;
  std::printf("\nper character, as a multiple of the %d-character page's (1 = linear):\n", kSizes.front());
  for (const Kind& kind : kKinds) {
    const std::string name = std::string("BM_ReadPage_") + kind.name;
    const std::string baseline = name + "/" + std::to_string(kSizes.front());
    const double baseMemory = peakMegabytes[std::string(kind.name) + "/" + std::to_string(kSizes.front())] / kSizes.front();
    for (size_t i = 1; i < kSizes.size(); ++i) {
      const int size = kSizes[i];
      const double scale = static_cast<double>(size) / kSizes.front();
      const double time = reporter.ratio(name + "/" + std::to_string(size), baseline) / scale;
      const double memory = baseMemory > 0 ? peakMegabytes[std::string(kind.name) + "/" + std::to_string(size)] / size / baseMemory : -1;
      std::printf("  %-20s %5d characters: time x%.2f, memory x%.2f\n", kind.name, size, time, memory);
      if (limit > 0 && (time > limit || memory > limit)) withinLimit = false;
    }
  }
  return withinLimit ? 0 : 1;
}
