// Japanese and Simplified Chinese through zinnia's installed models, written from hand-made strokes
// (key points in a 100 x 100 box, y downwards) and disturbed as real writing is.
#include "zinnia_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "recognition_engine.h"
#include "square_character_layout.h"
#include "test_env.h"
#include "winsys/utf16.h"
#include "zinnia_model.h"
#include "zinnia_models.h"

namespace ink {
namespace {

// A stroke needs at least one key point, because write() starts from keys.front(). Only the bends
// are listed here; the points between them come from write().
struct HandWritten {
  const char16_t* text;
  std::vector<std::vector<Point>> strokes;  // key points, in writing order
};

const HandWritten kSun{u"\u65e5", {{{30, 8}, {30, 92}}, {{30, 8}, {70, 8}, {70, 92}}, {{30, 50}, {70, 50}}, {{30, 90}, {70, 90}}}};
const HandWritten kTree{u"\u6728", {{{10, 32}, {90, 30}}, {{50, 5}, {50, 95}}, {{48, 34}, {30, 62}, {8, 82}}, {{52, 34}, {72, 62}, {92, 80}}}};
const HandWritten kPerson{u"\u4eba", {{{50, 8}, {46, 45}, {30, 72}, {8, 92}}, {{47, 42}, {65, 70}, {92, 92}}}};
const HandWritten kBig{u"\u5927",
                       {{{20, 46}, {50, 40}, {80, 36}},
                        {{42, 8}, {48, 15}, {46, 38}, {40, 58}, {28, 76}, {10, 86}},
                        {{48, 48}, {58, 64}, {74, 80}, {94, 86}}}};
const HandWritten kMouth{u"\u53e3", {{{22, 32}, {26, 40}, {32, 70}}, {{30, 33}, {68, 29}, {76, 34}, {70, 62}}, {{36, 72}, {72, 67}}}};
const HandWritten kMountain{u"\u5c71", {{{50, 8}, {50, 85}}, {{15, 35}, {15, 85}, {85, 85}}, {{85, 30}, {85, 92}}}};
const HandWritten kMiddle{u"\u4e2d", {{{22, 30}, {26, 62}}, {{24, 30}, {74, 26}, {70, 58}}, {{28, 58}, {70, 55}}, {{48, 6}, {48, 94}}}};
const HandWritten kRiver{u"\u5ddd", {{{22, 12}, {22, 60}, {12, 90}}, {{50, 22}, {50, 75}}, {{80, 8}, {80, 95}}}};
const HandWritten kHiraganaA{u"\u3042",
                             {{{22, 28}, {74, 24}},
                              {{44, 8}, {44, 50}, {50, 88}},
                              {{62, 44}, {48, 70}, {30, 84}, {18, 74}, {28, 58}, {52, 50}, {76, 56}, {82, 74}, {62, 90}}}};

// What each model reads as first choice from these hands.
const std::pair<unsigned, std::vector<const HandWritten*>> kReadFirst[] = {
    {kJapanese, {&kSun, &kTree, &kPerson, &kMouth, &kMountain, &kMiddle, &kHiraganaA}},
    {kChineseSimplified, {&kSun, &kTree, &kBig, &kMouth, &kMiddle}},
};

// How a character is put on the page: its size and place, the pen's sampling step (in the hand-made
// box's units), how far the hand strays from the key points and how much the pen trembles.
struct Writing {
  // Size scales the box by size / 100 before origin is added. With size 12 and origin {3, 4}, the
  // key point (50, 50) lands on (9, 10).
  double size = 100;
  Point origin{0, 0};
  // The step applies before scaling, so the number of samples does not depend on size. The first
  // stroke of kSun is 84 long: step 2 cuts it into 42 pieces, which with the starting point makes
  // 43 points.
  double step = 2;
  double wobble = 0;
  double tremor = 0;
  unsigned seed = 1;
};

// The key points, each moved by the wobble, joined by pen samples every step, each moved by the tremor.
Strokes write(const HandWritten& character, const Writing& how) {
  // The generator is seeded anew in each call, so the result depends on the arguments alone and a
  // failing case can be repeated.
  std::mt19937 random(how.seed);
  std::normal_distribution<double> wobble(0, how.wobble);
  std::normal_distribution<double> tremor(0, how.tremor);
  // Tremor is added before scaling and so grows with the character: a deviation of 0.5 at size 60
  // is 0.3 on the page. Each call draws new values, so neighbouring samples tremble independently.
  const auto place = [&](double x, double y) {
    return Point{how.origin.x + (x + tremor(random)) * how.size / 100, how.origin.y + (y + tremor(random)) * how.size / 100};
  };
  Strokes strokes;
  // The keys are copied, since the wobble changes them in place and the characters are shared
  // constants.
  for (auto keys : character.strokes) {
    // Each key is moved once, before the segments are drawn. Both segments that meet there use the
    // same moved point, so the stroke bends differently but does not break.
    for (Point& key : keys) key = {key.x + wobble(random), key.y + wobble(random)};
    Stroke stroke{place(keys.front().x, keys.front().y)};
    for (size_t i = 1; i < keys.size(); ++i) {
      const Point& a = keys[i - 1];
      const Point& b = keys[i];
      // At least one sample is taken, so a segment shorter than the step, or between equal keys,
      // still reaches its end and the division below is never by zero. Rounding down widens the
      // spacing: length 5 with step 2 gives 2 samples, 2.5 apart.
      const int samples = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / how.step));
      // Counting starts at 1 because the segment's first point is already in the stroke, and ends
      // at t = 1, on the next key.
      for (int s = 1; s <= samples; ++s) {
        const double t = static_cast<double>(s) / samples;
        stroke.push_back(place(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
      }
    }
    strokes.push_back(stroke);
  }
  return strokes;
}

// Puts several characters on one page. The strokes of b follow those of a, as if written later;
// places are not adjusted, so the caller sets them through Writing::origin.
Strokes operator+(Strokes a, const Strokes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Flattens each alternate into one string, keeping their order. Lines are joined by "|", so a test
// can tell two lines of one character from one line of two.
std::vector<std::u16string> texts(const Recognition& recognition) {
  std::vector<std::u16string> result;
  for (const RecognitionAlternate& alternate : recognition.alternates) {
    std::u16string text;
    for (size_t i = 0; i < alternate.lines.size(); ++i) text += (i ? u"|" : u"") + alternate.lines[i];
    result.push_back(text);
  }
  return result;
}

std::u16string best(const Strokes& strokes, unsigned lcid) {
  const Recognition recognition = recognizeInk(strokes, lcid, 9);
  return recognition.status == kRecognitionOk && !recognition.alternates.empty() ? texts(recognition).front()
                                                                                  : u"<none>";
}

// Clean writing at extreme sizes and places, then hands that stray and tremble, each several times.
std::vector<Writing> writings() {
  // The first three writings leave wobble and tremor at 0 and differ only in size, place and step.
  // The accuracy test recognises them by that zero wobble and demands a first choice from each.
  std::vector<Writing> all{{}, {12, {3, 4}, 0.2}, {900, {-4000, 2500}, 1}};
  // The offsets 100 and 200 give each of the three hands its own random sequences. With 3 fixed
  // writings and 6 seeds of 3 hands, each character is written 21 times.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    all.push_back({60, {100, 100}, 1.5, 2, 0.5, seed});        // another hand
    all.push_back({200, {0, 0}, 4, 2.5, 0.8, 100 + seed});     // coarse, hasty
    all.push_back({150, {50, 50}, 0.5, 1.5, 0.4, 200 + seed});  // densely sampled
  }
  return all;
}

TEST(ZinniaEngine, CharactersReadWhateverTheSizePlaceAndUnsteadiness) {
  for (const auto& [lcid, characters] : kReadFirst) {
    int first = 0;
    int offered = 0;
    int written = 0;
    for (const HandWritten* character : characters) {
      for (const Writing& how : writings()) {
        const Strokes strokes = write(*character, how);
        const std::vector<std::u16string> read = texts(recognizeInk(strokes, lcid, 9));
        ++written;
        // An empty list counts as a miss in both tallies; the check comes first because front()
        // needs an element.
        first += !read.empty() && read.front() == character->text;
        offered += std::find(read.begin(), read.end(), character->text) != read.end();
        // Undisturbed writing is read first, whatever its size and place.
        if (how.wobble == 0) {
          EXPECT_EQ(read.empty() ? u"<none>" : read.front(), character->text)
              << "language " << std::hex << lcid << std::dec << ", " << winsys::utf16ToUtf8(character->text)
              << ", size " << how.size;
        }
      }
    }
    std::printf("language %x: first %d, offered %d of %d\n", lcid, first, offered, written);
    // The limits are integers rounded down. Seven Japanese characters give 147 writings, of which
    // 124 must be first and 136 offered; five Chinese ones give 105, with limits 89 and 97.
    EXPECT_GE(first, written * 85 / 100) << "language " << std::hex << lcid << std::dec << ": " << first << " of " << written;
    EXPECT_GE(offered, written * 93 / 100) << "language " << std::hex << lcid << std::dec << ": " << offered << " of " << written;
  }
}

// The same strokes go to both languages, so only the language can make the difference. The second
// check also holds when nothing at all is read.
TEST(ZinniaEngine, KanaOnlyInJapanese) {
  EXPECT_EQ(best(write(kHiraganaA, {}), kJapanese), kHiraganaA.text);
  EXPECT_NE(best(write(kHiraganaA, {}), kChineseSimplified), kHiraganaA.text);
}

TEST(ZinniaEngine, CandidatesBestFirstAndOnlyTheLikelyOnes) {
  const ZinniaModel* model = zinniaModel(kJapanese);
  ASSERT_TRUE(model);
  // Row 0 must stay the Japanese one, to match the model fetched above.
  for (const HandWritten* character : kReadFirst[0].second) {
    // The limit of 50 is well above the 8 candidates accepted below, so a short list shows that
    // unlikely ones were dropped and not merely cut off by the limit.
    const std::vector<ZinniaCandidate> candidates = classifyCharacter(*model, write(*character, {}), 50);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().text, character->text);
    // Not every character of that stroke count: a clear one leaves few doubts.
    EXPECT_LT(candidates.size(), 9u) << candidates.size();
    for (size_t i = 1; i < candidates.size(); ++i) EXPECT_GE(candidates[i - 1].score, candidates[i].score);
  }
}

TEST(ZinniaEngine, ALineIsCutIntoCharacters) {
  struct Case {
    const char* what;
    Strokes strokes;
    std::u16string expected;
  };
  // The gaps differ on purpose. The first pair is 45 apart, from x = 92 to 137, and the shaky pair
  // about 34 before wobble, while the single river character has inner gaps of 28 and 30 that must
  // not cut it.
  const Case cases[] = {
      {"two side by side", write(kPerson, {}) + write(kMouth, {100, {115, 5}}), u"\u4eba\u53e3"},
      {"close together, shaky", write(kTree, {80, {0, 0}, 2, 3, 0.5, 3}) + write(kSun, {80, {84, 2}, 2, 3, 0.5, 4}),
       u"\u6728\u65e5"},
      {"strokes apart in one character", write(kRiver, {}), u"\u5ddd"},
      {"two lines", write(kMountain, {}) + write(kMiddle, {100, {10, 160}}), u"\u5c71|\u4e2d"},
  };
  for (const Case& c : cases) EXPECT_EQ(best(c.strokes, kJapanese), c.expected) << c.what;
}

// Wide, flat characters whose parts stand apart stay whole; characters side by side do not join.
TEST(ZinniaEngine, CharactersWiderThanHighStayWhole) {
  // Its strokes span 87 by 58 and leave a gap of 18 between them. Two copies of narrowMouth set 38
  // apart leave only 8, yet must be cut, so no fixed gap width can satisfy both cases.
  const HandWritten eight{u"\u516b", {{{38, 22}, {35, 48}, {26, 66}, {8, 80}}, {{56, 24}, {64, 50}, {78, 68}, {95, 78}}}};
  const HandWritten heart{u"\u5fc3",
                          {{{8, 50}, {12, 66}}, {{28, 32}, {32, 74}, {44, 85}, {80, 83}, {82, 66}}, {{46, 25}, {54, 38}}, {{80, 42}, {94, 58}}}};
  const HandWritten narrowMouth{u"\u53e3", {{{30, 30}, {32, 70}}, {{30, 30}, {60, 30}, {58, 70}}, {{32, 68}, {58, 68}}}};
  struct Case {
    const char* what;
    Strokes strokes;
    std::vector<size_t> strokesPerCharacter;
  };
  const Case cases[] = {
      {"eight, half as wide again as high", write(eight, {}), {2}},
      {"heart, its dots apart", write(heart, {}), {4}},
      {"two narrow characters close together", write(narrowMouth, {}) + write(narrowMouth, {100, {38, 0}}), {3, 3}},
      {"eight beside a character", write(eight, {}) + write(kMouth, {100, {100, 0}}), {2, 3}},
  };
  for (const Case& c : cases) {
    // The layout is tested without a model, so a failure here lies in the grouping of strokes and
    // not in reading.
    const std::vector<SquareLine> lines = layOutSquareCharacters(c.strokes);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    std::vector<size_t> strokesPerCharacter;
    for (const SquareCharacter& character : lines.front()) strokesPerCharacter.push_back(character.size());
    EXPECT_EQ(strokesPerCharacter, c.strokesPerCharacter) << c.what;
  }
}

TEST(ZinniaEngine, AlternatesCombineTheCharactersCandidatesBestFirst) {
  const Recognition recognition = recognizeInk(write(kBig, {}) + write(kMouth, {100, {120, 0}}), kChineseSimplified, 9);
  ASSERT_EQ(recognition.status, kRecognitionOk);
  ASSERT_FALSE(recognition.alternates.empty());
  EXPECT_LE(recognition.alternates.size(), 9u);
  EXPECT_EQ(texts(recognition).front(), u"\u5927\u53e3");
  for (size_t i = 1; i < recognition.alternates.size(); ++i) {
    // Distance rises from the best alternate onwards, the opposite of a candidate's score, which
    // falls. Equal neighbours are allowed in both.
    EXPECT_LE(recognition.alternates[i - 1].distance, recognition.alternates[i].distance);
    // Both characters take one UTF-16 unit each, so a size of 2 means that no alternate drops or
    // adds a character.
    EXPECT_EQ(recognition.alternates[i].lines.front().size(), 2u);
  }
}

TEST(ZinniaEngine, NothingToReadOrNoModel) {
  EXPECT_EQ(recognizeInk({}, kJapanese, 9).status, kRecognitionNoInk);
  // Strokes without points count as no ink, just like an empty list.
  EXPECT_EQ(recognizeInk({{}, {}}, kChineseSimplified, 9).status, kRecognitionNoInk);
  // Must come before the call below. Ink without a usable model is reported as no match, distinct
  // from no ink.
  const testenv::ScopedEnv noModels("ZAMO_ZINNIA_MODELS", (testenv::testDirectory() + "/no-models").c_str());
  const Recognition recognition = recognizeInk(write(kSun, {}), kJapanese, 9);
  EXPECT_EQ(recognition.status, kRecognitionNoMatch);
  EXPECT_TRUE(recognition.alternates.empty());
}

}  // namespace
}  // namespace ink
