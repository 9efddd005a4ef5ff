// The Latin reader on whole pages and on the spacing of letters, words and lines, against ink from the
// test generator: lines written close together, a scribble among them, letters written far apart,
// stray dots, and characters written alone by a careless hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "handwriting_generator.h"
#include "hostile_ink.h"
#include "latin_test_support.h"
#include "recognition_engine.h"

namespace ink {
namespace {

using testing::HandwritingGenerator;
using testing::hatched;
using testing::WritingStyle;

constexpr unsigned kEnglish = 0x409;

std::vector<std::vector<std::u16string>> alternatesOf(const Strokes& strokes) {
  std::vector<std::vector<std::u16string>> alternates;
  for (const RecognitionAlternate& alternate : recognizeInk(strokes, kEnglish, 9).alternates) alternates.push_back(alternate.lines);
  return alternates;
}

std::string joined(const std::vector<std::u16string>& lines) {
  std::string text;
  for (const std::u16string& line : lines) text += (text.empty() ? "" : "|") + utf8(line);
  return text;
}

void append(Strokes& page, const Strokes& more) { page.insert(page.end(), more.begin(), more.end()); }

// A back-and-forth scribble of the given number of lines over a box.
Stroke scribble(Point from, double width, double height, int lines) {
  Stroke stroke;
  for (int i = 0; i <= lines; ++i) {
    const double y = from.y + height * i / lines;
    for (int k = 0; k <= 20; ++k) {
      const double t = static_cast<double>(k) / 20;
      stroke.push_back({from.x + width * (i % 2 == 0 ? t : 1 - t), y + height / lines * t});
    }
  }
  return stroke;
}

const std::u16string kPage[] = {u"Hello world", u"minimum 2024", u"The quick fox", u"jumps over",
                                u"lazy dogs", u"Ink 42", u"pages of text", u"Yes!"};

// The best reading of the line's ink when it is written alone.
std::u16string aloneRead(const Strokes& line) {
  const auto alternates = alternatesOf(line);
  return alternates.empty() || alternates.front().size() != 1 ? u"?" : alternates.front().front();
}

TEST(LatinPage, LinesWrittenCloseTogetherAreReadLineByLine) {
  // The descenders of one line reach down past the capitals of the next one's top. Every line is read
  // as it is read alone.
  struct Case {
    double pitch;  // from one line's capital tops to the next's, in capital heights
    WritingStyle written;
  };
  const Case cases[] = {
      {1.25, style(60, 0, true)},
      {1.4, style(40, 8, true)},
      {1.5, style(120, -5, false)},
      {2.0, style(80, 12, true)},
  };
  HandwritingGenerator generator(8);
  for (const Case& c : cases) {
    Strokes page;
    std::vector<std::u16string> alone;
    for (size_t row = 0; row < std::size(kPage); ++row) {
      const Strokes line = generator.writeLine(kPage[row], c.written, {30, 30 + c.pitch * c.written.size * static_cast<double>(row)});
      alone.push_back(aloneRead(line));
      append(page, line);
    }
    const auto alternates = alternatesOf(page);
    ASSERT_FALSE(alternates.empty()) << c.pitch;
    const std::vector<std::u16string>& best = alternates.front();
    ASSERT_EQ(best.size(), std::size(kPage)) << c.pitch << ": " << joined(best);
    size_t right = 0, rightAlone = 0;
    for (size_t row = 0; row < best.size(); ++row) {
      right += best[row] == kPage[row];
      rightAlone += alone[row] == kPage[row];
    }
    // The page's slant is measured on all its lines: a line may read a little otherwise than alone.
    EXPECT_GE(right + 1, rightAlone) << c.pitch << ": " << joined(best) << " alone: " << joined(alone);
    EXPECT_GE(right, 6u) << c.pitch << ": " << joined(best);
  }
}

TEST(LatinPage, FlatAndSmallMarksAloneStayOneLine) {
  // The bars of an = lie farther apart than they are high: still one line, read as one character.
  HandwritingGenerator generator(9);
  for (const std::u16string marks : {u"=", u"\"", u"+", u"a=b"}) {
    for (int i = 0; i < 6; ++i) {
      WritingStyle written = generator.randomStyle();
      written.mouse = i % 2 == 0;
      const auto alternates = alternatesOf(generator.writeLine(marks, written));
      ASSERT_FALSE(alternates.empty()) << utf8(marks);
      EXPECT_EQ(alternates.front().size(), 1u) << utf8(marks) << " read as " << joined(alternates.front());
    }
  }
}

TEST(LatinPage, ALineWithoutAReadingLeavesTheOthersRead) {
  const double size = 60;
  HandwritingGenerator generator(21);
  const Strokes first = generator.writeLine(u"Hello world", style(size, 0, true), {30, 30});
  const Strokes last = generator.writeLine(u"Go 42", style(size, 0, true), {30, 30 + 3.2 * size});
  struct Case {
    const char* what;
    Strokes mess;
    const char* middle = nullptr;  // what the middle line reads, when that is known
  };
  const Case cases[] = {
      {"a scribble of thirty lines", {scribble({40, 30 + 1.6 * size}, 5 * size, size, 30)}},
      {"a long scribble of six lines", {scribble({40, 30 + 1.6 * size}, 12 * size, size, 6)}},
      {"a spiral", {[&] {
         Stroke spiral;
         for (int k = 0; k < 400; ++k) {
           const double angle = k * 0.15, radius = 0.5 * size * k / 400;
           spiral.push_back({30 + 3 * size + radius * std::cos(angle), 30 + 2.1 * size + radius * std::sin(angle)});
         }
         return spiral;
       }()}},
      {"a hatched square that no character fits", hatched({40, 30 + 1.6 * size}, size, size), ""},
      {"a word and a hatched square", [&] {
         Strokes line = generator.writeLine(u"Yes", style(size, 0, true), {30, 30 + 1.6 * size});
         append(line, hatched({30 + 4 * size, 30 + 1.6 * size}, size, size));
         return line;
       }(), "Yes"},
  };
  for (const Case& c : cases) {
    Strokes page = first;
    append(page, c.mess);
    append(page, last);
    const Recognition recognition = recognizeInk(page, kEnglish, 9);
    ASSERT_EQ(recognition.status, kRecognitionOk) << c.what;
    ASSERT_FALSE(recognition.alternates.empty()) << c.what;
    const std::vector<std::u16string>& best = recognition.alternates.front().lines;
    ASSERT_EQ(best.size(), 3u) << c.what << ": " << joined(best);
    EXPECT_EQ(utf8(best[0]), utf8(aloneRead(first))) << c.what;
    EXPECT_EQ(utf8(best[2]), utf8(aloneRead(last))) << c.what;
    if (c.middle) {
      EXPECT_EQ(utf8(best[1]), c.middle) << c.what;
    }
  }
  // Alone, what no character fits is not read.
  EXPECT_EQ(recognizeInk(hatched({0, 0}, 60, 60), kEnglish, 9).status, kRecognitionNoMatch);
}

// The word as written, but that nothing tells a capital I from a small l at its start.
bool readRight(const std::u16string& read, const std::u16string& word) {
  const auto stroke = [](char16_t c) { return c == u'I' || c == u'l'; };
  return read.size() == word.size() && !read.empty() && (read.front() == word.front() || (stroke(read.front()) && stroke(word.front()))) &&
         std::equal(read.begin() + 1, read.end(), word.begin() + 1);
}

TEST(LatinPage, LettersWrittenFarApartAreOneWord) {
  // Gaps between the letters from a tenth to most of a capital's height, even along the word: the word
  // is read whole, without blanks, in every hand. A word's first letter has nothing to tell I from l by.
  const std::u16string words[] = {u"Hello", u"minimum", u"little", u"2024"};
  const WritingStyle hands[] = {style(50, 0, true), style(120, 10, true), style(30, -8, false), style(200, 0, false), style(80, 20, true)};
  HandwritingGenerator generator(25);
  int first = 0, total = 0;
  std::string misses;
  for (const std::u16string& word : words) {
    for (double gap : {0.1, 0.2, 0.25, 0.33, 0.4, 0.5, 0.6, 0.7, 0.8}) {
      for (WritingStyle written : hands) {
        written.letterGap = gap;
        const auto alternates = alternatesOf(generator.writeLine(word, written));
        ASSERT_FALSE(alternates.empty()) << utf8(word) << " " << gap;
        ASSERT_EQ(alternates.front().size(), 1u) << utf8(word) << " " << gap;
        const std::u16string& read = alternates.front().front();
        EXPECT_EQ(read.find(u' '), std::u16string::npos) << utf8(word) << " gap " << gap << " read as " << utf8(read);
        ++total;
        first += readRight(read, word);
        if (!readRight(read, word)) misses += utf8(word) + "@" + std::to_string(gap) + ">" + utf8(read) + " ";
      }
    }
  }
  EXPECT_GE(static_cast<double>(first) / total, 0.95) << misses;
}

TEST(LatinPage, WordsApartReadWithOneBlankEach) {
  // Words a letter's width apart, in the hand's own letter spacing; and words written with their letters
  // wide apart and the words wider still: the blanks between words are read, those between letters not.
  struct Case {
    std::u16string line;
    double letterGap;  // in capital heights; negative: the hand's own (words about 0.8 apart)
  };
  const Case cases[] = {
      {u"Hello world", -1}, {u"Ink 42", -1},         {u"lazy dogs", -1},     {u"no 7", -1},
      {u"It is 5", -1},     {u"A to Z", -1},         {u"I am 5", -1},        {u"Hello world", 0.45},
      {u"It is 5", 0.45},   {u"lazy dogs", 0.45},    {u"Hello world", 0.6},  {u"The quick fox", 0.6},
  };
  HandwritingGenerator generator(26);
  for (const Case& c : cases) {
    for (WritingStyle written : {style(50, 0, true), style(120, 10, true), style(30, -8, false)}) {
      written.letterGap = c.letterGap;
      const auto alternates = alternatesOf(generator.writeLine(c.line, written));
      ASSERT_FALSE(alternates.empty()) << utf8(c.line);
      const std::u16string& read = alternates.front().front();
      EXPECT_EQ(std::count(read.begin(), read.end(), u' '), std::count(c.line.begin(), c.line.end(), u' '))
          << utf8(c.line) << " letters " << c.letterGap << " apart read as " << utf8(read);
    }
  }
}

TEST(LatinPage, StrayDotsFarFromTheWritingAreNotRead) {
  const double size = 60;
  HandwritingGenerator generator(27);
  const Stroke dot{{0, 0}, {2, 1}, {1, 3}};
  const auto at = [&](double x, double y) {
    Stroke placed;
    for (const Point& p : dot) placed.push_back({p.x + x, p.y + y});
    return placed;
  };
  struct Case {
    const char* what;
    Strokes strays;
  };
  const Case cases[] = {
      {"far below", {at(100, 30 + 6 * size)}},
      {"far above", {at(200, 30 - 5 * size)}},
      {"far to the right on the line", {at(30 + 12 * size, 30 + 0.5 * size)}},
      {"dots scattered over the page", {at(30 + 14 * size, 30 + 4 * size), at(10, 30 + 8 * size), at(30 + 9 * size, 30 - 4 * size)}},
  };
  for (const Case& c : cases) {
    Strokes page = generator.writeLine(u"Hello", style(size, 0, true), {30, 30});
    append(page, c.strays);
    const auto alternates = alternatesOf(page);
    ASSERT_FALSE(alternates.empty()) << c.what;
    EXPECT_EQ(joined(alternates.front()), "Hello") << c.what;
  }
  // Dots alone are what there is to read.
  EXPECT_FALSE(alternatesOf({at(100, 100), at(400, 300)}).empty());
}

TEST(LatinPage, ALongLineReadsItsWordsAsWellAsAShortOne) {
  // On a long line every group weighs little, while each character read costs the same: two letters
  // read as one mark (LL as ") once cost less than their shapes told.
  HandwritingGenerator generator(7);
  for (int words = 1; words <= 7; words += 2) {
    std::u16string line;
    for (int i = 0; i < words; ++i) line += std::u16string(i ? u" " : u"") + u"HELLO";
    for (int k = 0; k < 3; ++k) {
      const auto alternates = alternatesOf(generator.writeLine(line, style(60, 0, k == 0)));
      ASSERT_FALSE(alternates.empty());
      const std::string read = joined(alternates.front());
      std::string expected = read;
      std::replace(expected.begin(), expected.end(), 'o', 'O');
      std::replace(expected.begin(), expected.end(), '0', 'O');
      EXPECT_EQ(expected, utf8(line)) << words << " words, sample " << k << ": " << read;
    }
  }
}

// What no reader can tell apart in a character written alone, with no line to measure its size and
// lean against: O, 0 and o; a single stroke as I, 1, l, an apostrophe or, leaning, a slash; the capital
// and small letter of one shape.
char16_t shapeOf(char16_t c) {
  static const std::map<char16_t, char16_t> same = {{u'0', u'O'}, {u'o', u'O'}, {u'1', u'I'}, {u'l', u'I'},
                                                    {u'|', u'I'}, {u'\'', u'I'}, {u'/', u'I'}};
  if (const auto it = same.find(c); it != same.end()) return it->second;
  if (std::u16string(u"cpsuvwxz").find(c) != std::u16string::npos) return static_cast<char16_t>(c - u'a' + u'A');
  return c;
}

// Misreadings as wanted>read, each with its count when it happened more than once.
std::string listedOf(const std::map<std::string, int>& misses) {
  std::string listed;
  for (const auto& [miss, count] : misses) listed += miss + (count > 1 ? "x" + std::to_string(count) : "") + " ";
  return listed;
}

TEST(LatinPage, CharactersWrittenAloneByACarelessHand) {
  // Bowls and bars that miss their stems by up to a quarter of the width, turned by up to 5 degrees,
  // narrow and wide, shaken; every size and slant of the generator.
  constexpr int kSamples = 12;
  const std::u16string characters = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  HandwritingGenerator generator(2025);
  int first = 0, offered = 0, total = 0;
  std::map<std::string, int> misses;
  for (char16_t c : characters) {
    for (int i = 0; i < kSamples; ++i) {
      WritingStyle written = generator.carelessStyle();
      written.mouse = i % 2 == 0;
      const auto alternates = alternatesOf(generator.writeLine(std::u16string(1, c), written));
      const auto right = [&](const std::vector<std::u16string>& lines) {
        return lines.size() == 1 && lines.front().size() == 1 && shapeOf(lines.front().front()) == shapeOf(c);
      };
      ++total;
      const bool firstRight = !alternates.empty() && right(alternates.front());
      first += firstRight;
      offered += std::any_of(alternates.begin(), alternates.end(), right);
      if (!firstRight) ++misses[utf8(std::u16string(1, c)) + ">" + (alternates.empty() ? "" : joined(alternates.front()))];
    }
  }
  const std::string listed = listedOf(misses);
  const double firstShare = static_cast<double>(first) / total;
  RecordProperty("first", std::to_string(firstShare));
  std::printf("careless lone characters: %.3f first, %.3f offered\n", firstShare, static_cast<double>(offered) / total);
  // Read right first 97 times in a hundred: what still fails are a few shapes close to another (5 and
  // S, B and 8, Y and y, X and Y, F and P) and letters of several strokes whose parts stand apart read as
  // two characters (M as 19, N as IV, R as IR).
  EXPECT_GE(firstShare, 0.965) << listed;
  EXPECT_GE(static_cast<double>(offered) / total, 0.98) << listed;
}

TEST(LatinPage, CharactersWrittenCloseStayTwoCharacters) {
  // Two characters written close, neat or careless, can look like one letter whose parts stand apart
  // (hl or 1-1 like H, IV like N, 19 like M, 13 like B): they are still read as two. Counted as for a
  // lone character, by shape (l, I and 1 alike; 0 and o alike).
  const std::u16string pairs[] = {u"hl", u"lo", u"13", u"19", u"14", u"PI", u"IV", u"IR", u"Il",
                                  u"10", u"11", u"ll", u"H1", u"-1", u"1-1", u"1(", u"lc", u"Ic"};
  HandwritingGenerator generator(2026);
  int right = 0, total = 0;
  std::map<std::string, int> misses;
  for (const std::u16string& pair : pairs) {
    for (const double gap : {0.05, 0.1, -1.0}) {  // in capital heights; -1: the hand's own
      for (int i = 0; i < 4; ++i) {
        WritingStyle written = i < 2 ? generator.randomStyle() : generator.carelessStyle();
        written.mouse = i % 2 == 0;
        written.letterGap = gap;
        const auto alternates = alternatesOf(generator.writeLine(pair, written));
        const std::u16string read = alternates.empty() || alternates.front().size() != 1 ? u"" : alternates.front().front();
        bool same = read.size() == pair.size();
        for (size_t k = 0; same && k < pair.size(); ++k) same = shapeOf(read[k]) == shapeOf(pair[k]);
        ++total;
        right += same;
        if (!same) ++misses[utf8(pair) + ">" + utf8(read)];
      }
    }
  }
  const std::string listed = listedOf(misses);
  const double share = static_cast<double>(right) / total;
  RecordProperty("right", std::to_string(share));
  std::printf("close pairs: %.3f right\n", share);
  // 85 in a hundred read right; the pairs still read as one character are mostly written a twentieth
  // of a letter's height apart or less (13 as B, IV as N, IR as R, PI as H); others read as two
  // other characters (H1 as 141, 19 as U).
  EXPECT_GE(share, 0.83) << listed;
}

}  // namespace
}  // namespace ink
