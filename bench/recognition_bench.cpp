// Latin handwriting recognition over a generated test set that has nothing in common with the
// recogniser's templates (the test generator's own letter shapes, allographs, start points, stroke orders
// and directions, slants to 30 degrees either way, sizes from 20 to 300 px, a shaky hand; its own seed).
//
// Every sample is one character written on a line among others of its kind, as in text (a digit between
// 0s, a capital between Hs, a small letter between ns, a full stop after a word and before the next: see
// HandwritingGenerator::amongItsKind), so that its size and place on the line are known; it is read
// right when an alternative is that whole text. The same characters are also read alone, where nothing
// tells a small o from a capital or a dot from a ring.
// Printed per class set (digits, capitals, small letters, punctuation): the share read right first
// ("top1") and among the nine alternatives the host offers ("top9"); "top1_caseless" counts a capital
// read as its small letter (and the reverse) as right, for the letters whose two cases differ in size
// only. BM_ReadCharacter is the time per character of the whole reading; the baseline BM_ResampleOnly
// prepares the same strokes for matching and matches nothing.
// Words written joined (every letter running on into the next without a lift of the pen, in the same
// random styles) are read right when an alternative is the whole word; BM_ReadJoinedWord is their time
// per character.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "handwriting_generator.h"
#include "point_cloud.h"
#include "recognition_engine.h"

namespace {

constexpr unsigned kEnglish = 0x409;
constexpr std::uint32_t kSeed = 20261217;
constexpr int kSamplesPerCharacter = 40;
constexpr size_t kOffered = 9;

struct Sample {
  char16_t character;
  std::u16string text;    // the character among others
  ink::Strokes strokes;   // that text written
  ink::Strokes isolated;  // alone
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> set = [] {
    ink::testing::HandwritingGenerator generator(kSeed);
    std::vector<Sample> result;
    for (char16_t c : ink::testing::HandwritingGenerator::latinCharacters()) {
      for (int i = 0; i < kSamplesPerCharacter; ++i) {
        ink::testing::WritingStyle style = generator.randomStyle();
        style.mouse = i % 2 == 1;
        const std::u16string text = ink::testing::HandwritingGenerator::amongItsKind(c);
        ink::Strokes inLine = generator.writeLine(text, style);
        result.push_back({c, text, inLine, generator.writeLine(std::u16string(1, c), style)});
      }
    }
    return result;
  }();
  return set;
}

struct JoinedWord {
  std::u16string text;
  ink::Strokes strokes;
};

const std::vector<JoinedWord>& joinedWords() {
  static const std::vector<JoinedWord> set = [] {
    const char* const words[] = {"the",  "and",   "you",   "that",  "was",   "for",   "are",    "with",   "his",   "they",
                                 "one",  "have",  "this",  "from",  "word",  "but",   "what",   "some",   "can",   "out",
                                 "other", "were", "all",   "there", "when",  "use",   "your",   "how",    "said",  "each",
                                 "time", "which", "their", "will",  "way",   "about", "many",   "then",   "them",  "write",
                                 "would", "like", "these", "her",   "long",  "make",  "thing",  "see",    "him",   "two",
                                 "has",  "look",  "more",  "day",   "could", "come",  "did",    "number", "sound", "most",
                                 "people", "over", "know", "water", "than",  "call",  "first",  "who",    "may",   "down",
                                 "side", "been",  "now",   "find",  "Anna",  "Berlin", "Monday", "Queen", "Zurich", "Tom"};
    ink::testing::HandwritingGenerator generator(kSeed + 1);
    std::vector<JoinedWord> result;
    for (int round = 0; round < 2; ++round) {
      for (const char* word : words) {
        ink::testing::WritingStyle style = generator.randomStyle();
        style.mouse = round == 1;
        style.joined = true;
        const std::u16string text(word, word + std::char_traits<char>::length(word));
        result.push_back({text, generator.writeLine(text, style)});
      }
    }
    return result;
  }();
  return set;
}

const char* classOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return "digits";
  if (c >= u'A' && c <= u'Z') return "capitals";
  if (c >= u'a' && c <= u'z') return "small";
  return "punctuation";
}

bool sameShapeInBothCases(char16_t c) {
  static const std::u16string letters = u"cCoOsSvVwWxXzZkKpPuUyY";
  return letters.find(c) != std::u16string::npos;
}

char16_t otherCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

struct Tally {
  int samples = 0, top1 = 0, top1Caseless = 0, top9 = 0;
};

void report(const char* name, const Tally& t) {
  std::printf("%-12s samples %5d  top1 %6.2f%%  top1_caseless %6.2f%%  top9 %6.2f%%\n", name, t.samples,
              100.0 * t.top1 / t.samples, 100.0 * t.top1Caseless / t.samples, 100.0 * t.top9 / t.samples);
}

// The text an alternative reads, lines joined.
std::u16string textOf(const ink::RecognitionAlternate& alternate) {
  std::u16string text;
  for (const std::u16string& line : alternate.lines) text += line;
  return text;
}

// The sample's text with its character in the other case.
std::u16string otherCaseOf(const Sample& sample, bool inLine) {
  std::u16string text = inLine ? sample.text : std::u16string(1, sample.character);
  const size_t at = text.find(sample.character, inLine && text.size() > 2 ? 1 : 0);
  text[at] = otherCase(sample.character);
  return text;
}

std::string utf8(const std::u16string& text) {
  std::string result;
  for (char16_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// Misreadings, commonest first: "[written]>[read first] xcount".
void printConfusions(const char* title, const std::map<std::pair<std::u16string, std::u16string>, int>& misses) {
  std::vector<std::pair<int, std::string>> list;
  for (const auto& [texts, count] : misses) list.emplace_back(count, "[" + utf8(texts.first) + "]>[" + utf8(texts.second) + "]");
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("%s:", title);
  for (const auto& [count, text] : list) std::printf(" %s x%d", text.c_str(), count);
  std::printf("\n");
}

void printRates(bool inLine) {
  std::printf("%s\n", inLine ? "Characters among others of their kind:" : "Characters alone:");
  std::vector<std::pair<std::string, Tally>> tallies = {{"digits", {}}, {"capitals", {}}, {"small", {}}, {"punctuation", {}}};
  Tally all;
  std::map<std::pair<std::u16string, std::u16string>, int> misses;  // (written, read first): how often
  std::map<std::pair<std::u16string, std::u16string>, int> notOffered;  // of them, not among the alternatives
  for (const Sample& sample : samples()) {
    const ink::Recognition recognition = ink::recognizeInk(inLine ? sample.strokes : sample.isolated, kEnglish, kOffered);
    const std::u16string expected = inLine ? sample.text : std::u16string(1, sample.character);
    bool first = false, caseless = false, offered = false;
    for (size_t i = 0; i < recognition.alternates.size() && i < kOffered; ++i) {
      const std::u16string read = textOf(recognition.alternates[i]);
      const bool right = read == expected;
      offered = offered || right;
      if (i == 0) {
        first = right;
        caseless = right || (sameShapeInBothCases(sample.character) && read == otherCaseOf(sample, inLine));
      }
    }
    if (!first) {
      const std::u16string read = recognition.alternates.empty() ? std::u16string(u"(nothing)") : textOf(recognition.alternates[0]);
      ++misses[{expected, read}];
      if (!offered) ++notOffered[{expected, read}];
    }
    for (auto& [name, tally] : tallies) {
      if (name != classOf(sample.character)) continue;
      for (Tally* t : {&tally, &all}) {
        ++t->samples;
        t->top1 += first;
        t->top1Caseless += caseless;
        t->top9 += offered;
      }
    }
  }
  for (const auto& [name, tally] : tallies) report(name.c_str(), tally);
  report("all", all);
  if (std::getenv("RECOGNITION_BENCH_MISSES")) {
    printConfusions("misread first", misses);
    printConfusions("not offered", notOffered);
  }
}

void printJoinedRates() {
  Tally tally;
  std::map<std::pair<std::u16string, std::u16string>, int> misses;
  for (const JoinedWord& word : joinedWords()) {
    const ink::Recognition recognition = ink::recognizeInk(word.strokes, kEnglish, kOffered);
    bool first = false, offered = false;
    for (size_t i = 0; i < recognition.alternates.size() && i < kOffered; ++i) {
      const bool right = textOf(recognition.alternates[i]) == word.text;
      first = first || (i == 0 && right);
      offered = offered || right;
    }
    if (!first) ++misses[{word.text, recognition.alternates.empty() ? u"(nothing)" : textOf(recognition.alternates[0])}];
    ++tally.samples;
    tally.top1 += first;
    tally.top1Caseless += first;
    tally.top9 += offered;
  }
  std::printf("Words written joined:\n");
  report("words", tally);
  if (std::getenv("RECOGNITION_BENCH_MISSES")) printConfusions("misread first", misses);
}

std::int64_t written(const Sample& sample) {
  return std::count_if(sample.text.begin(), sample.text.end(), [](char16_t c) { return c != u' '; });
}

// Runs work on the items in turn and reports the time per character written; work answers how many.
template <typename Item, typename Work>
void perCharacter(benchmark::State& state, const std::vector<Item>& items, Work work) {
  size_t next = 0;
  std::int64_t characters = 0;
  for (auto _ : state) characters += work(items[next++ % items.size()]);
  state.SetItemsProcessed(characters);
  state.counters["per_character_ms"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadCharacter(benchmark::State& state) {
  perCharacter(state, samples(), [](const Sample& sample) {
    benchmark::DoNotOptimize(ink::recognizeInk(sample.strokes, kEnglish, kOffered));
    return written(sample);
  });
}
BENCHMARK(BM_ReadCharacter)->Unit(benchmark::kMillisecond);

void BM_ReadJoinedWord(benchmark::State& state) {
  perCharacter(state, joinedWords(), [](const JoinedWord& word) {
    benchmark::DoNotOptimize(ink::recognizeInk(word.strokes, kEnglish, kOffered));
    return static_cast<std::int64_t>(word.text.size());
  });
}
BENCHMARK(BM_ReadJoinedWord)->Unit(benchmark::kMillisecond);

void BM_ResampleOnly(benchmark::State& state) {
  perCharacter(state, samples(), [](const Sample& sample) {
    for (const ink::Stroke& stroke : sample.strokes) benchmark::DoNotOptimize(ink::makeCloud({stroke}, 0));
    return written(sample);
  });
}
BENCHMARK(BM_ResampleOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  printRates(false);
  printRates(true);
  printJoinedRates();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
