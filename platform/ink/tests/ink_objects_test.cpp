/*
 * Exercises the ink COM objects from outside, through the interfaces a client gets from
 * CoCreateInstance. Points go into an ink as packets, the ink's strokes go to a recognizer
 * context, and its result yields alternates whose text and strokes are compared with what was
 * written. The fixture's helpers carry that chain, and the tests vary its two ends. Module
 * registration and the list of installed recognizers outlive a single object, so tests set up the
 * state they depend on before creating recognizers. The last test leaves the fixture aside and
 * registers the module through regsvr32 with different model folders.
 */
#include "ink/ink_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "com/init.h"
#include "com/safearray.h"
#include "com_testing.h"
#include "ink/installed_recognizers.h"
#include "hostile_ink.h"
#include "ink_writing.h"
#include "test_env.h"
#include "zinnia_models.h"

namespace {

using com::ComPtr;

// ZAMO_LIB_DIR has to be set in the environment: getenv gives null for a missing variable, and a
// std::string cannot be built from null.
std::string inkModulePath() { return std::string(std::getenv("ZAMO_LIB_DIR")) + "/InkObjects.so"; }

class InkObjects : public ::testing::Test {
 protected:
  // Runs before each fixture test, so one that unregisters the module does not spoil the next. A
  // fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(ink::registerInkObjects(inkModulePath()), S_OK); }

  template <class T>
  static ComPtr<T> create(REFCLSID clsid, REFIID iid) {
    ComPtr<T> object;
    // EXPECT, because gtest's ASSERT macros only compile in functions returning void. A failure is
    // recorded and the caller goes on with whatever the pointer holds.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, object.outVoid()), S_OK);
    return object;
  }

  // Puts the strokes into a new ink and answers its strokes.
  static ComPtr<IInkStrokes> inkOf(const ink::Strokes& strokes) {
    auto collector = create<IInkCollector>(CLSID_InkCollector, IID_IInkCollector);
    ComPtr<IInkDisp> ink;
    EXPECT_EQ(collector->get_Ink(ink.out()), S_OK);
    for (const ink::Stroke& stroke : strokes) {
      com::Variant packets;
      packets.vt = VT_ARRAY | VT_I4;
      // Two elements a point, x before y: a stroke of 3 points takes 6 LONGs, with x at 0, 2, 4
      // and y at 1, 3, 5. The element type has to agree with vt above.
      packets.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(2 * stroke.size()));
      for (LONG i = 0; i < static_cast<LONG>(stroke.size()); ++i) {
        // The cast drops the fraction, so a coordinate of 126.7 enters the ink as 126.
        LONG x = static_cast<LONG>(stroke[static_cast<size_t>(i)].x);
        LONG y = static_cast<LONG>(stroke[static_cast<size_t>(i)].y);
        LONG xi = 2 * i;
        LONG yi = 2 * i + 1;
        SafeArrayPutElement(packets.parray, &xi, &x);
        SafeArrayPutElement(packets.parray, &yi, &y);
      }
      ComPtr<IInkStrokeDisp> created;
      // The empty variant stands for "no packet description"; a filled one is refused. A stroke
      // without points would fail here too, as its array would have no elements.
      EXPECT_EQ(ink->CreateStroke(packets, com::Variant(), created.out()), S_OK);
    }
    // The collector and ink pointers are released on return, so callers rely on the collection
    // alone to keep its strokes usable.
    ComPtr<IInkStrokes> result;
    EXPECT_EQ(ink->get_Strokes(result.out()), S_OK);
    return result;
  }

  // The likeliest alternate of the strokes; null when they are not recognised.
  static ComPtr<IInkRecognitionAlternate> bestAlternate(LONG language, const ink::Strokes& strokes) {
    ComPtr<IInkRecognitionAlternate> best;
    ComPtr<IInkRecognitionResult> result = resultOf(language, strokes);
    ComPtr<IInkRecognitionAlternates> alternates;
    // Selection start 0 and length -1 cover the whole text; the 1 asks for a single alternate.
    if (result && SUCCEEDED(result->AlternatesFromSelection(0, -1, 1, alternates.out())) && alternates) {
      // The return code goes unchecked because the caller tests the pointer itself.
      alternates->Item(0, best.out());
    }
    return best;
  }

  // Takes the strokes through the default recognizer of the language and a fresh context. Null
  // means the strokes were not recognised, which is no test failure here; a failing call is.
  static ComPtr<IInkRecognitionResult> resultOf(LONG language, const ink::Strokes& strokes) {
    auto recognizers = create<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
    ComPtr<IInkRecognizer> recognizer;
    EXPECT_EQ(recognizers->GetDefaultRecognizer(language, recognizer.out()), S_OK);
    ComPtr<IInkRecognizerContext> context;
    EXPECT_EQ(recognizer->CreateRecognizerContext(context.out()), S_OK);
    // The temporary collection pointer is gone after this statement, so the context needs its own
    // reference for Recognize below.
    EXPECT_EQ(context->putref_Strokes(inkOf(strokes).get()), S_OK);
    // Starts at a value other than IRS_NoError, so a status that was never written does not pass
    // for success.
    InkRecognitionStatus status = -1;
    ComPtr<IInkRecognitionResult> result;
    EXPECT_EQ(context->Recognize(&status, result.out()), S_OK);
    // Recognize is expected to return S_OK even when nothing was read; only the status tells the
    // two apart.
    if (status != IRS_NoError) result.reset();
    return result;
  }

  // Texts in the order of the alternates, best first and at most maximum of them; empty when there
  // is no result.
  static std::vector<std::u16string> recognize(LONG language, const ink::Strokes& strokes, LONG maximum) {
    ComPtr<IInkRecognitionResult> result = resultOf(language, strokes);
    std::vector<std::u16string> texts;
    if (!result) return texts;
    ComPtr<IInkRecognitionAlternates> alternates;
    EXPECT_EQ(result->AlternatesFromSelection(0, -1, maximum, alternates.out()), S_OK);
    LONG count = 0;
    alternates->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IInkRecognitionAlternate> alternate;
      EXPECT_EQ(alternates->Item(i, alternate.out()), S_OK);
      com::Bstr text;
      alternate->get_String(text.out());
      // Copies the characters, since the Bstr ends with this turn of the loop.
      texts.emplace_back(text.view());
    }
    return texts;
  }

  // Being a member, it is constructed before SetUp and destroyed after the test body, so it
  // outlasts the COM pointers local to a test.
  com::ScopedInit init_;
};

TEST_F(InkObjects, InstalledRecognizersAndTheirLanguages) {
  struct Case {
    const char* what;
    std::vector<ink::InstalledRecognizer> installed;
    std::vector<std::vector<SHORT>> languages;
  };
  // The last row installs Zen before Latin yet expects Latin's 0x407 first: the order is by name,
  // not by installation.
  const Case cases[] = {
      {"none", {}, {}},
      {"one", {{"Latin", {0x409, 0x809}}}, {{0x409, 0x809}}},
      {"several, by name", {{"Zen", {0x411}}, {"Latin", {0x407}}}, {{0x407}, {0x411}}},
  };
  for (const Case& c : cases) {
    // The list carries over from one case to the next, so each starts from an empty one.
    ink::uninstallRecognizers();
    for (const auto& recognizer : c.installed) ASSERT_TRUE(ink::installRecognizer(recognizer));
    auto recognizers = create<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
    LONG count = -1;
    ASSERT_EQ(recognizers->get_Count(&count), S_OK);
    // Fatal, because the loop below uses the same index into c.languages.
    ASSERT_EQ(count, static_cast<LONG>(c.languages.size())) << c.what;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IInkRecognizer> recognizer;
      ASSERT_EQ(recognizers->Item(i, recognizer.out()), S_OK);
      com::Variant languages;
      ASSERT_EQ(recognizer->get_Languages(languages.out()), S_OK);
      // Checked before the elements are read: SafeArrayGetElement writes 2 bytes for VT_I2, which
      // is what the SHORT buffer holds.
      ASSERT_EQ(languages.vt, VT_ARRAY | VT_I2);
      std::vector<SHORT> read(languages.parray->rgsabound[0].cElements);
      for (LONG j = 0; j < static_cast<LONG>(read.size()); ++j) SafeArrayGetElement(languages.parray, &j, &read[j]);
      EXPECT_EQ(read, c.languages[static_cast<size_t>(i)]) << c.what;
    }
    ComPtr<IInkRecognizer> outOfRange;
    // Indices run from 0, so count is the first one out of range; with nothing installed that is
    // already Item(0).
    EXPECT_EQ(recognizers->Item(count, outOfRange.out()), E_INVALIDARG);
  }
}

TEST_F(InkObjects, DefaultRecognizerOnlyForAnInstalledLanguage) {
  ink::uninstallRecognizers();
  ink::installRecognizer({"Latin", {0x409, 0x809}});
  auto recognizers = create<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
  for (LONG language : {0x409L, 0x809L}) {
    ComPtr<IInkRecognizer> recognizer;
    EXPECT_EQ(recognizers->GetDefaultRecognizer(language, recognizer.out()), S_OK) << language;
  }
  // Neither 0 nor an unlisted language falls back to the one recognizer installed.
  for (LONG language : {0L, 0x411L}) {
    ComPtr<IInkRecognizer> recognizer;
    EXPECT_EQ(recognizers->GetDefaultRecognizer(language, recognizer.out()), INK_E_NO_RECOGNIZER) << language;
    EXPECT_FALSE(recognizer);
  }
}

TEST_F(InkObjects, RecognisesTheStrokesOfTheInk) {
  ink::installRecognizer({"Latin", {0x409}});
  ink::installRecognizer({"Zen", {0x411}});
  EXPECT_EQ(recognize(0x409, ink::testing::writeText(u"90", 0x409), 1), std::vector<std::u16string>{u"90"});
  // The line break written as \n comes back as \r\n in the alternate's text.
  EXPECT_EQ(recognize(0x411, ink::testing::writeText(u"\u5341\n\u4eba", 0x411), 1),
            std::vector<std::u16string>{u"\u5341\r\n\u4eba"});
  // Nine alternates are asked for and nine must come, with the right reading in front.
  const auto texts = recognize(0x409, ink::testing::writeText(u"2024", 0x409), 9);
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts.front(), u"2024");
  // An ink without strokes still passes through the calls with S_OK; the status makes resultOf
  // answer null, hence the empty list.
  EXPECT_TRUE(recognize(0x409, {}, 9).empty());
}

// A line alternate carries the text of its own line without the break: "LC" over "7" must give two
// alternates, not one text holding \r\n.
TEST_F(InkObjects, LineAlternatesOfATwoLineAlternate) {
  ink::installRecognizer({"Latin", {0x409}});
  auto recognizers = create<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
  ComPtr<IInkRecognizer> recognizer;
  ASSERT_EQ(recognizers->GetDefaultRecognizer(0x409, recognizer.out()), S_OK);
  ComPtr<IInkRecognizerContext> context;
  ASSERT_EQ(recognizer->CreateRecognizerContext(context.out()), S_OK);
  ASSERT_EQ(context->putref_Strokes(inkOf(ink::testing::writeText(u"LC\n7", 0x409)).get()), S_OK);
  InkRecognitionStatus status = -1;
  ComPtr<IInkRecognitionResult> result;
  ASSERT_EQ(context->Recognize(&status, result.out()), S_OK);
  ASSERT_EQ(status, IRS_NoError);
  ComPtr<IInkRecognitionAlternates> alternates;
  ASSERT_EQ(result->AlternatesFromSelection(0, -1, 1, alternates.out()), S_OK);
  ComPtr<IInkRecognitionAlternate> alternate;
  ASSERT_EQ(alternates->Item(0, alternate.out()), S_OK);
  ComPtr<IInkRecognitionAlternates> lines;
  ASSERT_EQ(alternate->get_LineAlternates(lines.out()), S_OK);
  LONG count = 0;
  lines->get_Count(&count);
  ASSERT_EQ(count, 2);
  std::vector<std::u16string> texts;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IInkRecognitionAlternate> line;
    ASSERT_EQ(lines->Item(i, line.out()), S_OK);
    com::Bstr text;
    line->get_String(text.out());
    texts.emplace_back(text.view());
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"LC", u"7"}));
}

// The best alternate names the strokes it reads by their numbers in the ink; what it leaves unread
// (a line no character fits, a shape beside a word that none fits, dots far from the writing) is not
// among them.
TEST_F(InkObjects, TheBestAlternateNamesTheStrokesItReads) {
  ink::installRecognizer({"Latin", {0x409}});
  ink::installRecognizer({"Zen", {0x411}});
  const double size = 60;
  // Places text with its origin at x, y, so that parts of a page can be set apart by multiples of
  // size.
  const auto latin = [&](const char16_t* text, double x, double y) { return ink::testing::writeText(text, 0x409, size, {x, y}); };
  const ink::Strokes dots = {{{900, 700}, {902, 701}}, {{20, 900}, {21, 902}}, {{1100, 40}, {1101, 42}}};
  struct Part {
    ink::Strokes strokes;
    // Whether the best alternate must name these strokes.
    bool read;
  };
  struct Case {
    const char* what;
    LONG language;
    std::vector<Part> parts;  // in writing order
    const char16_t* text;     // the best alternate's text
  };
  // With size 60 the three lines start at y 30, 126 and 222. The unread middle line still keeps
  // its place as an empty line, hence the double \r\n. The hatched square beside "Yes" starts at x
  // 270 and leaves no trace in the text. The M has its first stem at x 30 and its second stroke
  // starting at x 36, and must name both strokes.
  const Case cases[] = {
      {"a word", 0x409, {{latin(u"Hello", 30, 30), true}}, u"Hello"},
      {"three lines, the middle one a hatched square", 0x409,
       {{latin(u"Hello", 30, 30), true},
        {ink::testing::hatched({40, 30 + 1.6 * size}, size, size), false},
        {latin(u"Go 42", 30, 30 + 3.2 * size), true}},
       u"Hello\r\n\r\nGo 42"},
      {"a word with a hatched square beside it", 0x409,
       {{latin(u"Yes", 30, 30), true}, {ink::testing::hatched({30 + 4 * size, 30}, size, size), false}},
       u"Yes"},
      {"a capital whose first stem stands off the rest", 0x409, {{{{{30, 90}, {30, 30}}, {{36, 30}, {56, 90}, {76, 30}, {76, 90}}}, true}}, u"M"},
      {"a word and stray dots far from it", 0x409, {{latin(u"Hello", 30, 30), true}, {dots, false}}, u"Hello"},
      {"dots first, then the word", 0x409, {{dots, false}, {latin(u"Hello", 30, 30), true}}, u"Hello"},
      {"Japanese: every stroke", 0x411, {{ink::testing::writeText(u"\u5341\n\u4eba", 0x411), true}}, u"\u5341\r\n\u4eba"},
  };
  for (const Case& c : cases) {
    ink::Strokes page;
    std::vector<LONG> wanted;
    for (const Part& part : c.parts) {
      for (const ink::Stroke& stroke : part.strokes) {
        page.push_back(stroke);
        // The size after the push is the stroke's number, counted from 1. With the three dots
        // first, they take 1 to 3 and the word's strokes start at 4.
        if (part.read) wanted.push_back(static_cast<LONG>(page.size()));
      }
    }
    ComPtr<IInkRecognitionAlternate> best = bestAlternate(c.language, page);
    ASSERT_TRUE(best) << c.what;
    com::Bstr text;
    ASSERT_EQ(best->get_String(text.out()), S_OK);
    EXPECT_EQ(std::u16string(text.view()), c.text) << c.what;
    ComPtr<IInkStrokes> read;
    ASSERT_EQ(best->get_Strokes(read.out()), S_OK) << c.what;
    LONG count = -1;
    ASSERT_EQ(read->get_Count(&count), S_OK);
    std::vector<LONG> ids;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IInkStrokeDisp> stroke;
      // Item counts from 0 while the IDs count from 1, so the position in this collection says
      // nothing about the ID.
      ASSERT_EQ(read->Item(i, stroke.out()), S_OK);
      LONG id = 0;
      ASSERT_EQ(stroke->get_ID(&id), S_OK);
      ids.push_back(id);
    }
    // Compares order as well as content: the strokes must come in the order they were written.
    EXPECT_EQ(ids, wanted) << c.what;
    ComPtr<IInkStrokeDisp> beyond;
    EXPECT_EQ(read->Item(count, beyond.out()), E_INVALIDARG) << c.what;
  }
}

TEST_F(InkObjects, CreateStrokeRefusesPacketsItCannotRead) {
  auto collector = create<IInkCollector>(CLSID_InkCollector, IID_IInkCollector);
  ComPtr<IInkDisp> ink;
  ASSERT_EQ(collector->get_Ink(ink.out()), S_OK);
  struct Case {
    const char* what;
    VARTYPE vt;
    VARTYPE element;
    ULONG count;
    bool description;
  };
  // Each row has one reason to be refused. Three elements make one point and a lone x. The last
  // row's four elements would be two good points, so only the description can be the cause.
  const Case cases[] = {
      {"not an array", VT_I4, VT_I4, 0, false},
      {"16-bit elements", VT_ARRAY | VT_I2, VT_I2, 4, false},
      {"no point", VT_ARRAY | VT_I4, VT_I4, 0, false},
      {"half a point", VT_ARRAY | VT_I4, VT_I4, 3, false},
      {"a packet description", VT_ARRAY | VT_I4, VT_I4, 4, true},
  };
  for (const Case& c : cases) {
    com::Variant packets;
    packets.vt = c.vt;
    // parray shares its storage with the variant's other values and means something only when
    // VT_ARRAY is set.
    if (c.vt & VT_ARRAY) packets.parray = SafeArrayCreateVector(c.element, 0, c.count);
    com::Variant description = c.description ? com::Variant(LONG{1}) : com::Variant();
    ComPtr<IInkStrokeDisp> stroke;
    EXPECT_EQ(ink->CreateStroke(packets, description, stroke.out()), E_INVALIDARG) << c.what;
    EXPECT_FALSE(stroke) << c.what;
  }
  // The cases share one ink, so a single count at the end shows that no refused call left a stroke
  // behind.
  ComPtr<IInkStrokes> strokes;
  ASSERT_EQ(ink->get_Strokes(strokes.out()), S_OK);
  LONG count = -1;
  strokes->get_Count(&count);
  EXPECT_EQ(count, 0);
}

// Undoes the registration SetUp has just made; the next test's SetUp makes it again.
TEST_F(InkObjects, NotCreatableWhenNotRegistered) {
  ASSERT_EQ(ink::unregisterInkObjects(), S_OK);
  for (const CLSID& clsid : {CLSID_InkCollector, CLSID_InkRecognizers}) {
    ComPtr<IUnknown> object;
    // Asks for IUnknown, which any COM object supports, so a failure cannot be blamed on the
    // interface.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.outVoid()), REGDB_E_CLASSNOTREG);
  }
}

// Registering the module lists the recognizers of this machine: Latin always, Japanese and Chinese
// only with a model of theirs that opens.
TEST(InkModuleRegistration, ListsTheLanguagesWhoseModelIsInstalled) {
  // The first case expects both languages, so this folder must hold working Japanese and Chinese
  // models.
  const std::string installed = ink::zinniaModelFolder();
  const std::string partial = testenv::testDirectory() + "/only-japanese";
  const std::string broken = testenv::testDirectory() + "/broken";
  std::filesystem::create_directories(partial);
  std::filesystem::create_directories(broken);
  // Throws if the link already exists, so the test directory must not hold one from an earlier
  // run.
  std::filesystem::create_symlink(installed + "/handwriting-ja.model", partial + "/handwriting-ja.model");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // module looks at it.
  std::ofstream(broken + "/handwriting-zh_CN.model") << "not a model";
  struct Case {
    const char* what;
    std::string folder;
    std::vector<std::string> recognizers;
  };
  // Names are listed in alphabetical order. The folder of the second row is never created, so a
  // missing folder must not make registration fail.
  const Case cases[] = {
      {"both models", installed, {"Chinese (Simplified)", "Japanese", "Latin"}},
      {"no models", testenv::testDirectory() + "/nothing-here", {"Latin"}},
      {"Japanese only", partial, {"Japanese", "Latin"}},
      {"a file that is no model", broken, {"Latin"}},
  };
  for (const Case& c : cases) {
    // A recognizer that no case expects: it shows that registering replaces the list instead of
    // adding to it.
    ink::installRecognizer({"Left over", {0x40E}});
    const auto registered = comtest::regsvr32({"/s", inkModulePath()}, {"ZAMO_ZINNIA_MODELS=" + c.folder});
    ASSERT_EQ(registered.exitCode, 0) << c.what << registered.err;
    std::vector<std::string> names;
    for (const ink::InstalledRecognizer& recognizer : ink::installedRecognizers()) {
      names.push_back(recognizer.name);
      if (recognizer.name == "Japanese") {
        EXPECT_EQ(recognizer.languages, std::vector<unsigned>{0x411});
      }
      if (recognizer.name == "Chinese (Simplified)") {
        EXPECT_EQ(recognizer.languages, std::vector<unsigned>{0x804});
      }
      if (recognizer.name == "Latin") {
        // Only the first of Latin's languages is fixed here; the list may go on after it.
        EXPECT_EQ(recognizer.languages.front(), 0x409u);
      }
    }
    EXPECT_EQ(names, c.recognizers) << c.what;
  }
  // Unregistering must empty the list, Latin included.
  ASSERT_EQ(comtest::regsvr32({"/u", "/s", inkModulePath()}).exitCode, 0);
  EXPECT_TRUE(ink::installedRecognizers().empty());
}

}  // namespace
