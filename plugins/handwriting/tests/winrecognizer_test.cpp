// The recognizer bridge: strokes in, candidate texts out.
#include "winrecognizer.h"

#include <QStringList>
#include <cmath>

#include "com/safearray.h"
#include "inkobjects.h"
#include "inkreader_fixture.h"

namespace handwriting_test {
namespace {

// Runs handwriting through CWinRecognizer and checks the candidate texts, the strokes they are
// traced back to and the packets the ink receives. The tests install recognizers, construct the
// bridge, and pass it strokes made by written() for a text and a language. Recognition looks up
// the system's recognizer anew at each call, so some tests change the language or the installed
// recognizers between construction and recognition. The packet test needs no recognizer and calls
// makePacketData directly.
class WinRecognizerTest : public InkFixture {};

TEST_F(WinRecognizerTest, RecognisesStrokesIntoAtMostNineCandidatesBestFirst) {
  installRecognizers({{kEnglishUs}});
  CWinRecognizer recognizer;
  ASSERT_EQ(recognizer.languageId(), static_cast<int>(kEnglishUs));
  struct Case {
    const char* what;
    std::u16string text;
  };
  const Case cases[] = {{"digits", u"2026"}, {"letters", u"ZOO"}, {"a single character", u"8"}};
  for (const Case& c : cases) {
    QStringList candidates = recognizer.recognize(written(c.text, kEnglishUs));
    ASSERT_EQ(candidates.size(), 9) << c.what;
    EXPECT_EQ(candidates.first(), QString::fromStdU16String(c.text)) << c.what;
    // removeDuplicates returns how many entries it removed and changes the list, so it comes after
    // the other checks.
    EXPECT_EQ(candidates.removeDuplicates(), 0) << c.what;
  }
}

TEST_F(WinRecognizerTest, TheLanguageInUseDecides) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  kit.setLanguage("ja");
  CWinRecognizer recognizer;
  ASSERT_EQ(recognizer.getCurrentLanguage(), "Japanese");
  const auto strokes = written(u"\u5341\u4eba", kJapanese);
  EXPECT_EQ(recognizer.recognize(strokes).value(0), QString::fromUtf8("十人"));
  // The same recognizer object and the same strokes are used again: the new language takes effect
  // at the next recognize call, which makes a new recognizer context.
  ASSERT_TRUE(recognizer.setLanguage("English"));
  // value(0) gives an empty string for an empty list, so this holds whether English finds other
  // candidates or none.
  EXPECT_NE(recognizer.recognize(strokes).value(0), QString::fromUtf8("十人"));
}

TEST_F(WinRecognizerTest, StrokesWithoutPointsAreLeftOut) {
  installRecognizers({{kEnglishUs}});
  CWinRecognizer recognizer;
  QList<QVector<QPointF>> strokes = written(u"47", kEnglishUs);
  const QStringList expected = recognizer.recognize(strokes);
  strokes.insert(0, {});
  // Index 2 lies between the first two written strokes, because the empty stroke inserted at 0 has
  // moved the first one to index 1.
  strokes.insert(2, {});
  strokes.append(QVector<QPointF>());
  EXPECT_EQ(recognizer.recognize(strokes), expected);
  // Makes sure the comparison above was not between two empty lists.
  EXPECT_EQ(expected.value(0), "47");
}

// The strokes a candidate reads are the host's, counted with the strokes the ink never got (no points,
// no numbers); dots far from the writing are not read.
TEST_F(WinRecognizerTest, EachCandidateTellsWhichOfTheHostsStrokesItReads) {
  installRecognizers({{kEnglishUs}});
  CWinRecognizer recognizer;
  const double nan = std::nan("");
  QList<QVector<QPointF>> strokes = written(u"47", kEnglishUs);
  const int writing = strokes.size();
  strokes.insert(0, {});
  strokes.insert(2, {QPointF(nan, nan)});
  strokes.append({QPointF(1400, 1000), QPointF(1402, 1001)});
  strokes.append({QPointF(1500, 20), QPointF(1501, 22)});
  QVector<int> wanted;
  for (int i = 0; i < strokes.size(); ++i) {
    // The written strokes end up at index 1 and from 3 to writing + 1. With three of them, wanted
    // is 1, 3, 4 and the far dots are 5 and 6. The list is ascending, as strokesRead delivers it.
    if (i != 0 && i != 2 && i < writing + 2) wanted.append(i);
  }
  const QStringList candidates = recognizer.recognize(strokes);
  ASSERT_EQ(candidates.value(0), "47");
  for (int i = 0; i < candidates.size(); ++i) {
    QVector<int> read;
    ASSERT_TRUE(recognizer.strokesRead(i, &read)) << i;
    EXPECT_EQ(read, wanted) << qPrintable(candidates[i]);
  }
  QVector<int> read;
  // Valid candidate indices run from 0 to size - 1, so the size itself and -1 are both refused.
  EXPECT_FALSE(recognizer.strokesRead(candidates.size(), &read));
  EXPECT_FALSE(recognizer.strokesRead(-1, &read));
  // A recognition that yields nothing still discards the stroke lists of the one before, so even
  // index 0 is refused afterwards.
  EXPECT_TRUE(recognizer.recognize({{}}).isEmpty());
  EXPECT_FALSE(recognizer.strokesRead(0, &read)) << "nothing is left of the last recognition";
}

TEST_F(WinRecognizerTest, ATwoLineAlternateIsOneCandidateJoinedByCrLf) {
  installRecognizers({{kEnglishUs}});
  CWinRecognizer recognizer;
  EXPECT_EQ(recognizer.recognize(written(u"12\nL", kEnglishUs)).value(0), "12\r\nL");
}

TEST_F(WinRecognizerTest, NothingToRecogniseGivesNoCandidates) {
  struct Case {
    const char* what;
    bool inkRegistered;
    QList<QList<unsigned>> installed;
    QList<QVector<QPointF>> strokes;
  };
  const QList<QVector<QPointF>> fivePointStar = {
      {{0, 0}, {10, 10}}, {{10, 0}, {0, 10}}, {{5, 0}, {5, 10}}, {{0, 5}, {10, 5}}, {{1, 1}, {9, 2}}};
  // The cases stop at different stages: no ink collector, no recognizer for the language, no
  // strokes in the ink, and finally strokes that match nothing.
  const Case cases[] = {
      {"ink objects not installed", false, {{kEnglishUs}}, written(u"1", kEnglishUs)},
      {"no recognizer installed", true, {}, written(u"1", kEnglishUs)},
      {"no strokes", true, {{kEnglishUs}}, {}},
      {"only empty strokes", true, {{kEnglishUs}}, {{}, {}}},
      {"a shape no glyph has", true, {{kEnglishUs}}, fivePointStar},
  };
  for (const Case& c : cases) {
    installRecognizers(c.installed);
    // Registration is set for each case, because the first one removes it and the later ones need
    // it back.
    if (c.inkRegistered) registerInk(); else unregisterInk();
    CWinRecognizer recognizer;
    EXPECT_TRUE(recognizer.recognize(c.strokes).isEmpty()) << c.what;
    deleteHandwritingSettings();
  }
}

TEST_F(WinRecognizerTest, RecognizerOfTheLanguageUninstalledSinceConstruction) {
  installRecognizers({{kEnglishUs}});
  CWinRecognizer recognizer;
  installRecognizers({{kJapanese}});
  // The language table still dates from construction, but the recognizer is looked up during the
  // call and is no longer found.
  EXPECT_TRUE(recognizer.recognize(written(u"1", kEnglishUs)).isEmpty());
  EXPECT_FALSE(recognizer.setLanguage("English"));
  // Neither the failed recognition nor the refused key clears the identifier in use.
  EXPECT_EQ(recognizer.languageId(), static_cast<int>(kEnglishUs));
}

TEST_F(WinRecognizerTest, NameDoesNotDependOnTheLanguage) {
  installRecognizers({{kEnglishUs}, {kJapanese}});
  CWinRecognizer recognizer;
  EXPECT_EQ(recognizer.getName(), "Handwriting Recognizer");
  ASSERT_TRUE(recognizer.setLanguage("Japanese"));
  EXPECT_EQ(recognizer.getName(), "Handwriting Recognizer");
}

TEST(PacketData, PointsBecomeTruncatedIntegerPairs) {
  struct Case {
    const char* what;
    QVector<QPointF> points;
    std::vector<LONG> packets;
  };
  // Truncation goes toward zero, so 2.9 becomes 2 and -2.9 becomes -2. A point is dropped whole
  // when one of its coordinates is not finite: {2, HUGE_VAL} leaves no stray 2 behind, which would
  // shift the later pairs.
  const Case cases[] = {
      {"whole numbers", {{1, 2}, {30, 40}}, {1, 2, 30, 40}},
      {"fractions toward zero", {{2.9, -2.9}, {-0.5, 0.5}}, {2, -2, 0, 0}},
      {"beyond 32 bits held at the ends", {{1e12, -1e12}}, {2147483647, -2147483647 - 1}},
      {"no points", {}, {}},
      {"points that are no numbers left out",
       {{std::nan(""), 1}, {5, 6}, {2, HUGE_VAL}, {-HUGE_VAL, 0}, {7.5, 8}},
       {5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    com::Variant packets;
    ASSERT_TRUE(makePacketData(c.points, packets)) << c.what;
    ASSERT_EQ(packets.vt, VT_ARRAY | VT_I4) << c.what;
    // These starting values make a failed bounds call visible: lower would not be 0, and the loop
    // below would not run. An empty array has an upper bound of -1, so the loop is skipped for it
    // too.
    LONG lower = -1;
    LONG upper = -2;
    SafeArrayGetLBound(packets.parray, 1, &lower);
    SafeArrayGetUBound(packets.parray, 1, &upper);
    EXPECT_EQ(lower, 0) << c.what;
    std::vector<LONG> values;
    for (LONG i = lower; i <= upper; ++i) {
      LONG value = 0;
      SafeArrayGetElement(packets.parray, &i, &value);
      values.push_back(value);
    }
    EXPECT_EQ(values, c.packets) << c.what;
  }
}

}  // namespace
}  // namespace handwriting_test
