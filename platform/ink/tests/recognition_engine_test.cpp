#include "recognition_engine.h"

#include <gtest/gtest.h>

#include "best_combinations.h"
#include "ink_layout.h"
#include "ink_writing.h"

namespace ink {
namespace {

constexpr unsigned kEnglish = 0x409;
constexpr unsigned kJapanese = 0x411;

TEST(RecognitionEngine, InkWithoutAnswer) {
  struct Case {
    const char* what;
    Strokes strokes;
    RecognitionStatus status;
  };
  const Case cases[] = {
      {"no strokes", {}, kRecognitionNoInk},
      {"only empty strokes", {{}, {}}, kRecognitionNoInk},
      // Five crossing strokes make one character, and it resembles none.
      {"a shape like no character",
       {{{0, 0}, {10, 10}}, {{10, 0}, {0, 10}}, {{5, 0}, {5, 10}}, {{0, 5}, {10, 5}}, {{1, 1}, {9, 2}}},
       kRecognitionNoMatch},
  };
  for (const Case& c : cases) {
    const Recognition recognition = recognizeInk(c.strokes, kEnglish, 9);
    EXPECT_EQ(recognition.status, c.status) << c.what;
    EXPECT_TRUE(recognition.alternates.empty()) << c.what;
  }
}

TEST(InkLayout, SplitsIntoLinesAndCharacters) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::vector<size_t>> strokesPerCharacter;  // per line
  };
  const Case cases[] = {
      {"one character", u"4", {{2}}},
      {"side by side", u"14\u5341", {{1, 2, 2}}},
      {"horizontal strokes one above the other stay one character", u"\u4e09\u4e8c", {{3, 2}}},
      {"two lines", u"1\n74", {{1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    const std::vector<Line> lines = layOut(testing::writeText(c.text, kJapanese));
    std::vector<std::vector<size_t>> counts;
    for (const Line& line : lines) {
      counts.emplace_back();
      for (const Character& character : line) counts.back().push_back(character.size());
    }
    EXPECT_EQ(counts, c.strokesPerCharacter) << c.what;
  }
}

TEST(BestCombinations, CheapestSumsFirst) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> costs;
    size_t limit;
    std::vector<std::vector<size_t>> expected;
  };
  const Case cases[] = {
      {"no positions", {}, 5, {}},
      {"a position without choices", {{1}, {}}, 5, {}},
      {"one position", {{0, 1, 5}}, 2, {{0}, {1}}},
      {"two positions",
       {{0, 1, 10}, {0, 3}},
       4,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"fewer combinations than the limit", {{0, 2}, {0}}, 9, {{0, 0}, {1, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(bestCombinations(c.costs, c.limit), c.expected) << c.what;
}

}  // namespace
}  // namespace ink
