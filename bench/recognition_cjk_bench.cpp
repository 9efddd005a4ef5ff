// Japanese and Simplified Chinese single characters through the ink engine, written from stroke data:
// the stroke medians of a folder of character files in the hanzi-writer-data format (<character>.json
// with "medians", a 1024 box whose y axis points up, top at 900), given by ZAMO_HANZI_DATA; without
// it the benchmark says so and stops. The Chinese set is the common hanzi (GB 2312 level 1), the
// Japanese set the common kanji (JIS X 0208 level 1) that the data shares; each model must know the
// character. Every character is read as the data draws it and once more written by a generated hand
// (strayed key points, pen tremor, 20 to 300 px, anywhere). Prints top-1 and top-9 rates and the time
// per character, beside zinnia's classification of one fixed character measured in the same run.
#include <benchmark/benchmark.h>
#include <zinnia.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "recognition_engine.h"
#include "zinnia_model.h"
#include "zinnia_models.h"

namespace {

struct Sample {
  QString text;
  ink::Strokes strokes;
};

struct Language {
  const char* name;
  unsigned lcid;
  const char* codec;
  unsigned char firstLeadByte;  // level 1 of the character set: these lead bytes in its EUC form
  unsigned char lastLeadByte;
};
const Language kLanguages[] = {
    {"Chinese", ink::kChineseSimplified, "GB2312", 0xB0, 0xD7},
    {"Japanese", ink::kJapanese, "EUC-JP", 0xB0, 0xCF},
};

bool common(const Language& language, const QString& text) {
  QTextCodec* codec = QTextCodec::codecForName(language.codec);
  if (!codec || !codec->canEncode(text)) return false;
  const QByteArray encoded = codec->fromUnicode(text);
  const auto lead = static_cast<unsigned char>(encoded.isEmpty() ? 0 : encoded[0]);
  return encoded.size() == 2 && lead >= language.firstLeadByte && lead <= language.lastLeadByte;
}

ink::Strokes mediansOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  ink::Strokes strokes;
  for (const QJsonValue& median : QJsonDocument::fromJson(file.readAll()).object().value("medians").toArray()) {
    ink::Stroke stroke;
    for (const QJsonValue& point : median.toArray()) {
      stroke.push_back({point.toArray().at(0).toDouble(), 900 - point.toArray().at(1).toDouble()});
    }
    strokes.push_back(stroke);
  }
  return strokes;
}

// The characters of the set, each as the data draws it.
std::vector<Sample> characterSet(const Language& language, const QString& folder) {
  std::vector<Sample> set;
  const ink::ZinniaModel* loaded = ink::zinniaModel(language.lcid);
  if (!loaded) return set;
  const zinnia::Recognizer* model = &loaded->whole();
  for (size_t i = 0; i < model->size(); ++i) {
    const QString text = QString::fromUtf8(model->value(i));
    if (text.size() != 1 || text[0] < QChar(0x4E00) || text[0] > QChar(0x9FFF) || !common(language, text)) continue;
    ink::Strokes strokes = mediansOf(folder + "/" + text + ".json");
    if (!strokes.empty()) set.push_back({text, std::move(strokes)});
  }
  return set;
}

// The key points strayed by 2% of the box, joined by pen samples every 1% with a tremor of 0.3%,
// scaled to 20 to 300 px and put anywhere.
ink::Strokes handWritten(const ink::Strokes& medians, std::mt19937& random) {
  std::normal_distribution<double> stray(0, 0.02 * 1024);
  std::normal_distribution<double> tremor(0, 0.003 * 1024);
  std::uniform_real_distribution<double> size(20, 300);
  std::uniform_real_distribution<double> place(-2000, 2000);
  const double scale = size(random) / 1024;
  const double left = place(random);
  const double top = place(random);
  ink::Strokes strokes;
  for (ink::Stroke keys : medians) {
    for (ink::Point& key : keys) key = {key.x + stray(random), key.y + stray(random)};
    ink::Stroke stroke;
    const auto put = [&](double x, double y) {
      stroke.push_back({left + (x + tremor(random)) * scale, top + (y + tremor(random)) * scale});
    };
    put(keys.front().x, keys.front().y);
    for (size_t k = 1; k < keys.size(); ++k) {
      const int samples = std::max(1, static_cast<int>(std::hypot(keys[k].x - keys[k - 1].x, keys[k].y - keys[k - 1].y) / 10));
      for (int s = 1; s <= samples; ++s) {
        const double t = static_cast<double>(s) / samples;
        put(keys[k - 1].x + t * (keys[k].x - keys[k - 1].x), keys[k - 1].y + t * (keys[k].y - keys[k - 1].y));
      }
    }
    strokes.push_back(stroke);
  }
  return strokes;
}

std::u16string firstLine(const ink::RecognitionAlternate& alternate) {
  return alternate.lines.empty() ? std::u16string() : alternate.lines.front();
}

struct Rates {
  size_t count = 0;
  size_t first = 0;
  size_t offered = 0;
  double seconds = 0;
};

Rates rate(const std::vector<Sample>& samples, unsigned lcid) {
  Rates rates;
  const auto start = std::chrono::steady_clock::now();
  for (const Sample& sample : samples) {
    const std::u16string expected = sample.text.toStdU16String();
    const ink::Recognition recognition = ink::recognizeInk(sample.strokes, lcid, 9);
    ++rates.count;
    for (size_t i = 0; i < recognition.alternates.size(); ++i) {
      if (firstLine(recognition.alternates[i]) != expected) continue;
      rates.first += i == 0;
      ++rates.offered;
      break;
    }
  }
  rates.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return rates;
}

std::vector<Sample> gChinese;  // hand-written
ink::Strokes gFixed;           // one character as drawn, in its 1024 box

std::unique_ptr<zinnia::Character> fixedCharacter() {
  std::unique_ptr<zinnia::Character> character(zinnia::Character::create());
  character->set_width(300);
  character->set_height(300);
  const ink::Strokes& strokes = gFixed;
  for (size_t s = 0; s < strokes.size(); ++s) {
    for (const ink::Point& p : strokes[s]) character->add(s, static_cast<int>(p.x * 300 / 1024), static_cast<int>(p.y * 300 / 1024));
  }
  return character;
}

// zinnia's own classification, the whole model on one thread.
void BM_ZinniaClassifyAlone(benchmark::State& state) {
  const zinnia::Recognizer* model = &ink::zinniaModel(ink::kChineseSimplified)->whole();
  const std::unique_ptr<zinnia::Character> character = fixedCharacter();
  for (auto _ : state) {
    std::unique_ptr<zinnia::Result> result(model->classify(*character, 9));
    benchmark::DoNotOptimize(result.get());
  }
}
BENCHMARK(BM_ZinniaClassifyAlone)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::kRepetitions);

// The same through the engine's model, its parts scored side by side.
void BM_ZinniaClassifyInParts(benchmark::State& state) {
  const ink::ZinniaModel* model = ink::zinniaModel(ink::kChineseSimplified);
  const std::unique_ptr<zinnia::Character> character = fixedCharacter();
  for (auto _ : state) benchmark::DoNotOptimize(model->classify(*character, 9));
}
BENCHMARK(BM_ZinniaClassifyInParts)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::kRepetitions);

void BM_RecognizeCharacter(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ink::recognizeInk(gChinese[next].strokes, ink::kChineseSimplified, 9));
    next = (next + 1) % gChinese.size();
  }
}
BENCHMARK(BM_RecognizeCharacter)->Unit(benchmark::kMillisecond)->Repetitions(benchsupport::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  const char* folder = std::getenv("ZAMO_HANZI_DATA");
  if (!folder || !*folder) {
    std::printf("ZAMO_HANZI_DATA is not set: no stroke data, nothing measured\n");
    return 0;
  }
  std::mt19937 random(20261217);
  for (const Language& language : kLanguages) {
    std::vector<Sample> set = characterSet(language, folder);
    if (set.empty()) {
      std::printf("%s: no characters (model missing, or no data in %s)\n", language.name, folder);
      continue;
    }
    std::vector<Sample> written;
    for (const Sample& sample : set) written.push_back({sample.text, handWritten(sample.strokes, random)});
    for (const auto& [what, samples] : {std::pair{"as drawn", &set}, std::pair{"hand-written", &written}}) {
      const Rates rates = rate(*samples, language.lcid);
      std::printf("%-9s %-13s %5zu characters: top-1 %5.1f%%  top-9 %5.1f%%  %.2f ms per character\n", language.name,
                  what, rates.count, 100.0 * rates.first / rates.count, 100.0 * rates.offered / rates.count,
                  1000 * rates.seconds / rates.count);
    }
    if (language.lcid != ink::kChineseSimplified) continue;
    // A character of common size: 国, eight strokes.
    gFixed = set.front().strokes;
    for (const Sample& sample : set) {
      if (sample.text == QString::fromUtf8("\u56fd")) gFixed = sample.strokes;
    }
    gChinese = std::move(written);
  }
  if (gChinese.empty()) return 0;
  benchsupport::RecordingReporter reporter;
  benchsupport::runBenchmarks(argc, argv, reporter);
  std::printf("one character through the engine / zinnia's classification alone: %.2f\n",
              reporter.ratio("BM_RecognizeCharacter", "BM_ZinniaClassifyAlone"));
  std::printf("classification in parts / whole: %.2f\n", reporter.ratio("BM_ZinniaClassifyInParts", "BM_ZinniaClassifyAlone"));
  return 0;
}
