// The Latin reader against handwriting from the test generator, whose letter shapes, allographs and
// variations are its own: nothing here is drawn from the reader's templates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "handwriting_generator.h"
#include "latin_test_support.h"
#include "recognition_engine.h"
#include "stroke_paths.h"

namespace ink {
namespace {

using testing::HandwritingGenerator;
using testing::WritingStyle;

constexpr unsigned kEnglish = 0x409;
constexpr unsigned kGerman = 0x407;

// The alternates' texts, best first, lines joined by '|'.
std::vector<std::u16string> readings(const Strokes& strokes, size_t limit = 9, unsigned lcid = kEnglish) {
  std::vector<std::u16string> texts;
  for (const RecognitionAlternate& alternate : recognizeInk(strokes, lcid, limit).alternates) {
    std::u16string text;
    for (size_t i = 0; i < alternate.lines.size(); ++i) text += (i ? u"|" : u"") + alternate.lines[i];
    texts.push_back(text);
  }
  return texts;
}

TEST(LatinReader, ReadsGeneratedCharactersOfEveryClass) {
  // Each character is written among its own kind, in random sizes (20-300 px) and slants (+-30 degrees).
  struct Case {
    const char* what;
    std::u16string characters;
    double first;    // least share read right first
    double offered;  // least share among the nine alternates
  };
  const Case cases[] = {
      {"digits", u"0123456789", 0.95, 0.95},
      {"capitals", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0.95, 0.97},
      {"small letters", u"abcdefghijklmnopqrstuvwxyz", 0.97, 0.98},
      {"punctuation", u".,;:?!-+=()/'\"@&", 0.95, 0.97},
  };
  constexpr int kSamples = 6;
  HandwritingGenerator generator(4242);
  for (const Case& c : cases) {
    int first = 0, offered = 0, total = 0;
    std::string misses;
    for (char16_t character : c.characters) {
      for (int i = 0; i < kSamples; ++i) {
        WritingStyle written = generator.randomStyle();
        written.mouse = i % 2 == 0;
        const std::u16string text = HandwritingGenerator::amongItsKind(character);
        const std::vector<std::u16string> read = readings(generator.writeLine(text, written));
        ++total;
        first += !read.empty() && read.front() == text;
        offered += std::find(read.begin(), read.end(), text) != read.end();
        if (read.empty() || read.front() != text) misses += utf8(text) + ">" + (read.empty() ? "" : utf8(read.front())) + " ";
      }
    }
    EXPECT_GE(static_cast<double>(first) / total, c.first) << c.what << ": " << misses;
    EXPECT_GE(static_cast<double>(offered) / total, c.offered) << c.what;
  }
}

const std::vector<WritingStyle>& everyStyle() {
  static const std::vector<WritingStyle> styles = {
      style(40, 0, true),    // mouse, 40 px
      style(120, 8, true),   // mouse, 120 px
      style(24, 5, false),   // pen, 24 px
      style(300, -5, false), // pen, 300 px
      style(80, -20, false), // leaning left
      style(80, 20, true),   // leaning right
  };
  return styles;
}

// How many of the words were read right first and among the alternates, and the misreadings.
struct WordScore {
  int first = 0, offered = 0, total = 0;
  std::string misses;

  void add(const std::u16string& word, const std::vector<std::u16string>& read) {
    ++total;
    first += !read.empty() && read.front() == word;
    offered += std::find(read.begin(), read.end(), word) != read.end();
    if (read.empty() || read.front() != word) misses += utf8(word) + ">" + (read.empty() ? "" : utf8(read.front())) + " ";
  }
  double firstShare() const { return static_cast<double>(first) / total; }
  double offeredShare() const { return static_cast<double>(offered) / total; }
};

TEST(LatinReader, ReadsWordsInEveryStyle) {
  const std::u16string words[] = {u"2024", u"Hello", u"world", u"Hello world", u"Ink 42", u"(a+b)/2", u"Yes!"};
  HandwritingGenerator generator(99);
  WordScore score;
  for (const WritingStyle& written : everyStyle()) {
    for (const std::u16string& word : words) score.add(word, readings(generator.writeLine(word, written, {5000, -3000})));
  }
  EXPECT_GE(score.firstShare(), 0.85) << score.misses;
  EXPECT_GE(score.offeredShare(), 0.95) << score.misses;
}

TEST(LatinReader, ReadsWordsWrittenJoined) {
  // Every letter runs on into the next through a ligature, the pen lifted only for dots, crossings and
  // marks: a word is one shape that must be cut between its letters. Read as shapes that stand apart,
  // none of these comes out right.
  const std::u16string words[] = {u"nhn", u"mum", u"on", u"it's", u"Hello", u"minimum"};
  HandwritingGenerator generator(31337);
  WordScore score;
  for (WritingStyle written : everyStyle()) {
    written.joined = true;
    for (const std::u16string& word : words) score.add(word, readings(generator.writeLine(word, written, {5000, -3000})));
  }
  EXPECT_GE(score.firstShare(), 0.4) << score.misses;
  EXPECT_GE(score.offeredShare(), 0.45) << score.misses;
}

TEST(LatinReader, JoinedWritingLeavesSeparateLettersAsTheyAre) {
  // The letters of a word written apart, and single wide letters, are not cut into pieces.
  HandwritingGenerator generator(808);
  for (const std::u16string word : {u"m", u"w", u"W", u"nmn", u"mow", u"HMH"}) {
    for (double size : {40.0, 150.0}) {
      const std::vector<std::u16string> read = readings(generator.writeLine(word, style(size, 0, true)));
      ASSERT_FALSE(read.empty()) << utf8(word);
      EXPECT_NE(std::find(read.begin(), read.end(), word), read.end()) << utf8(word) << " " << size << " px read as " << utf8(read.front());
    }
  }
}

TEST(LatinReader, MarksStayWithTheirLineAndApartFromTheLetters) {
  // Quotes above small letters lie farther from them than half the writing's size; an apostrophe beside
  // an n is no dot of it (nor the tick of an h); the dots of a colon are dots however small the colon.
  const std::u16string words[] = {u"don't", u"say \"hi\"", u"a; b", u"10:30", u"What?", u"Hi, you."};
  HandwritingGenerator generator(555);
  int first = 0, total = 0;
  std::string misses;
  for (const std::u16string& word : words) {
    for (double size : {40.0, 150.0}) {
      for (double slant : {-20.0, 0.0, 15.0}) {
        for (bool mouse : {false, true}) {
          const std::vector<std::u16string> read = readings(generator.writeLine(word, style(size, slant, mouse)));
          ++total;
          first += !read.empty() && read.front() == word;
          if (read.empty() || read.front() != word) misses += utf8(word) + ">" + (read.empty() ? "" : utf8(read.front())) + " ";
        }
      }
    }
  }
  EXPECT_GE(static_cast<double>(first) / total, 0.78) << misses;
}

TEST(LatinReader, ReadsWordsWrittenWithTheMouseFirst) {
  // As a user writes them on the board: large, upright or nearly, integer points every pixel or two.
  HandwritingGenerator generator(2024);
  for (double slant : {-8.0, 0.0, 8.0}) {
    for (const std::u16string word : {u"2024", u"Hello"}) {
      for (double size : {60.0, 100.0, 160.0}) {
        const std::vector<std::u16string> read = readings(generator.writeLine(word, style(size, slant, true)));
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(utf8(read.front()), utf8(word)) << size << " px, slant " << slant;
      }
    }
  }
}

TEST(LatinReader, CapitalsAndSmallLettersOfOneShapeAreToldBySize) {
  HandwritingGenerator generator(7);
  for (const std::u16string word : {u"Oslo", u"Cocoa", u"Sos", u"Wow", u"Zoo"}) {
    const std::vector<std::u16string> read = readings(generator.writeLine(word, style(60, 10, true)));
    ASSERT_FALSE(read.empty()) << utf8(word);
    EXPECT_EQ(utf8(read.front()), utf8(word));
  }
}

TEST(LatinReader, ShapesCloseToAnotherAreToldApart) {
  // Written alone, with no line to size them by: O, 0 and o are one shape, S and s another.
  struct Case {
    const char* readAs;  // any of these
    const char* path;    // in units of the character's height
  };
  const Case cases[] = {
      {"B", "M .05 0 L .05 1 M .12 0 C .6 0 .6 .48 .12 .5 C .7 .5 .7 1 .12 1"},
      {"B", "M .05 1 L .05 0 C .55 0 .6 .45 .1 .5 C .7 .5 .7 1 .05 1"},
      {"8", "M .5 .1 C .3 -.05 .05 .05 .1 .25 C .15 .45 .6 .5 .6 .75 C .6 1 .05 1 .05 .75 C .05 .5 .5 .45 .5 .1"},
      {"8", "A .3 .25 .2 .25 0 360 A .3 .75 .25 .25 270 630"},
      {"Z", "M .02 .02 L .62 0 L .04 .98 L .64 1"},
      {"Z", "M 0 .04 L .6 0 L .06 .95 L .6 1"},
      {"2", "M .05 .25 C .1 0 .6 0 .55 .3 C .5 .5 .2 .7 .02 1 L .62 1"},
      {"5", "M .6 0 L .15 0 L .1 .42 C .4 .3 .65 .5 .6 .72 C .55 1 .2 1 .02 .88"},
      {"5", "M .15 0 L .1 .42 C .4 .3 .65 .5 .6 .72 C .55 1 .2 1 .02 .88 M .2 0 L .62 .02"},
      {"Ss", "M .6 .1 C .5 -.05 .05 -.05 .08 .22 C .1 .45 .6 .45 .62 .72 C .65 1 .15 1.05 .02 .85"},
      {"Y", "M 0 0 L .35 .5 L .7 0 M .35 .5 L .35 1"},
      {"Y", "M .02 0 L .33 .48 M .7 0 L .37 .5 L .37 1"},
      // An arm that stands off the rest, as a hand in a hurry leaves it: no apostrophe and bracket.
      {"Y", "M 0 0 L .3 .45 M .75 0 L .42 .52 L .42 1"},
      {"Y", "M .7 0 L .36 .5 L .36 1 M .02 .04 L .25 .4"},
      {"D", "M .05 0 L .05 1 M .12 0 C .8 0 .8 1 .12 1"},
      {"O0o", "A .35 .5 .35 .5 0 360"},
      {"G", "M .7 .15 C .55 -.05 .05 0 .05 .5 C .05 1 .6 1.05 .7 .62 L .4 .62"},
      {"E", "M .6 0 L .05 0 L .05 1 L .6 1 M .1 .5 L .5 .5"},
      {"Q", "A .35 .5 .35 .5 0 360 M .5 .75 L .78 1.02"},
      {"Q", "A .35 .5 .35 .5 0 360 M .62 .9 L .88 1.12"},
      {"X", "M 0 0 L .65 1 M .62 0 L .02 1"},
      {"W", "M 0 0 L .2 1 L .43 .3 L .66 1 L .86 0"},
  };
  // Each as written, turned a little either way, narrower and wider.
  struct Hand {
    double degrees, width;
  };
  const Hand hands[] = {{0, 1}, {-4, 1}, {4, 1}, {0, 0.85}, {0, 1.15}};
  for (const Case& c : cases) {
    for (const Hand& hand : hands) {
      const double turn = hand.degrees * M_PI / 180;
      Strokes strokes = parseStrokePath(c.path);
      for (Stroke& stroke : strokes) {
        for (Point& p : stroke) {
          const double x = (p.x - 0.35) * hand.width, y = p.y - 0.5;
          p = {100 + 80 * (x * std::cos(turn) - y * std::sin(turn)), 100 + 80 * (x * std::sin(turn) + y * std::cos(turn))};
        }
      }
      const std::vector<std::u16string> read = readings(strokes);
      ASSERT_FALSE(read.empty()) << c.path;
      const std::string first = utf8(read.front());
      EXPECT_TRUE(first.size() == 1 && std::string(c.readAs).find(first) != std::string::npos)
          << c.path << " turned " << hand.degrees << " width " << hand.width << " read " << first;
    }
  }
}

TEST(LatinReader, LinesAreReadTopToBottom) {
  HandwritingGenerator generator(3);
  Strokes strokes = generator.writeLine(u"Hi", style(50, 0, true), {20, 20});
  const Strokes second = generator.writeLine(u"42", style(50, 0, true), {20, 120});
  strokes.insert(strokes.begin(), second.begin(), second.end());
  const std::vector<std::u16string> read = readings(strokes);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(utf8(read.front()), "Hi|42");
}

TEST(LatinReader, EveryLatinLanguageIsRead) {
  HandwritingGenerator generator(11);
  const Strokes strokes = generator.writeLine(u"Tag", style(60, 0, true));
  for (unsigned lcid : {kEnglish, kGerman, 0x40Cu, 0x809u}) {
    const std::vector<std::u16string> read = readings(strokes, 9, lcid);
    ASSERT_FALSE(read.empty()) << std::hex << lcid;
    EXPECT_EQ(utf8(read.front()), "Tag") << std::hex << lcid;
  }
}

TEST(LatinReader, AlternatesAreScoredBestFirstCutAndLimited) {
  HandwritingGenerator generator(5);
  const Strokes seven = generator.writeLine(u"7", style(60, 0, true));
  const Recognition all = recognizeInk(seven, kEnglish, 100);
  ASSERT_EQ(all.status, kRecognitionOk);
  ASSERT_FALSE(all.alternates.empty());
  EXPECT_EQ(all.alternates.front().lines, std::vector<std::u16string>{u"7"});
  // Only shapes near the best are offered, not every character there is.
  EXPECT_LT(all.alternates.size(), 15u);
  for (size_t i = 1; i < all.alternates.size(); ++i) {
    EXPECT_LT(all.alternates[i - 1].distance, all.alternates[i].distance);
  }
  EXPECT_LE(recognizeInk(seven, kEnglish, 2).alternates.size(), 2u);
  EXPECT_EQ(recognizeInk(generator.writeLine(u"2024", style(60, 0, true)), kEnglish, 9).alternates.size(), 9u);
}

TEST(LatinReader, DegenerateInkGetsFiniteAnswers) {
  Stroke wiggle;
  for (int i = 0; i < 20000; ++i) wiggle.push_back({static_cast<double>(i % 7), static_cast<double>(i % 5)});
  struct Case {
    const char* what;
    Strokes strokes;
  };
  const Case cases[] = {
      {"one click", {{{10, 10}}}},
      {"three clicks in a row", {{{10, 10}}, {{30, 10}}, {{50, 10}}}},
      {"a point repeated", {{{5, 5}, {5, 5}, {5, 5}}}},
      {"far out", {{{1e9, -1e9}, {1e9 + 50, -1e9 + 80}}}},
      {"twenty thousand points on a few pixels", {wiggle}},
  };
  for (const Case& c : cases) {
    const Recognition recognition = recognizeInk(c.strokes, kEnglish, 9);
    EXPECT_LE(recognition.alternates.size(), 9u) << c.what;
    for (const RecognitionAlternate& alternate : recognition.alternates) {
      EXPECT_TRUE(std::isfinite(alternate.distance)) << c.what;
    }
  }
}

}  // namespace
}  // namespace ink
