/*
 * Checks three stages of recognition separately: the status returned for ink that yields no
 * reading, the grouping of strokes into lines and characters, and the listing of index
 * combinations by rising total cost. The first two run over small tables of cases. The
 * combinations are checked against fixed answers, then against an exhaustive search on random
 * tables, and last on a very long input under a time limit. A combination holds one index per
 * position, pointing into that position's row of costs.
 */
#include "recognition_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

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
    // For "1\n74" this is {{1}, {1, 2}}: a line with a one-stroke character, then a line with
    // characters of one and two strokes.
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
  // With rows {0, 1, 10} and {0, 3} the four cheapest sums are 0, 1, 3 and 4, so index 2 of the
  // first row, costing at least 10, stays out.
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

// Against every combination tried: the same sums in the same order, each combination once, on tables
// with ties, single choices and equal steps.
TEST(BestCombinations, AgreeWithTryingThemAll) {
  // The fixed seed repeats the same tables on every run, so a reported round can be reproduced.
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::vector<double>> costs(1 + random() % 5);
    for (auto& choices : costs) {
      choices.resize(1 + random() % 4);
      // Small whole costs make ties frequent and keep the sums exact, which lets doubles be
      // compared for equality below.
      for (double& cost : choices) cost = static_cast<double>(random() % 6);
      std::sort(choices.begin(), choices.end());
    }
    // Starts from the empty sum and extends every sum by each choice of the next position, at most
    // 4^5 = 1024 sums.
    std::vector<double> all{0};
    for (const auto& choices : costs) {
      std::vector<double> next;
      for (double sum : all) {
        for (double cost : choices) next.push_back(sum + cost);
      }
      all = next;
    }
    std::sort(all.begin(), all.end());
    const size_t limit = 1 + random() % 12;
    const std::vector<std::vector<size_t>> best = bestCombinations(costs, limit);
    ASSERT_EQ(best.size(), std::min(limit, all.size())) << round;
    // Equal sums could hide a combination returned twice, so the index lists themselves are
    // compared.
    std::set<std::vector<size_t>> distinct(best.begin(), best.end());
    EXPECT_EQ(distinct.size(), best.size()) << round;
    for (size_t k = 0; k < best.size(); ++k) {
      double sum = 0;
      for (size_t p = 0; p < costs.size(); ++p) sum += costs[p][best[k][p]];
      EXPECT_EQ(sum, all[k]) << "round " << round << ", combination " << k;
    }
  }
}

// A page of characters: the alternates of many positions take memory by the positions, not by their
// square (2,000 positions once took some 600 MB).
TEST(BestCombinations, ManyPositionsInLittleTime) {
  std::vector<std::vector<double>> costs(20000, std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8});
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::vector<size_t>> best = bestCombinations(costs, 32);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  ASSERT_EQ(best.size(), 32u);
  // The cheapest combination is all zeros; a sum of 1 needs exactly one position at index 1.
  EXPECT_EQ(std::count(best[1].begin(), best[1].end(), 1u), 1);
}

}  // namespace
}  // namespace ink
