/*
 * Covers the two value types that automation calls carry: counted strings (BSTR) and variants. The
 * tests check lengths and UTF-8 conversion, then coercion between variant types with its error
 * codes, and finally the ownership and memory layout of a variant.
 */
#include <gtest/gtest.h>

#include <climits>

#include "com/dispatch.h"
#include "com/variant.h"

namespace {

TEST(Bstr, CountsCharactersAndKeepsEmbeddedZeros) {
  // The explicit count of 3 is needed because a bare pointer would end at the embedded zero. Three
  // characters make 6 bytes, and the zero read at index 3 is the terminator, which neither length
  // includes.
  com::Bstr text(std::u16string_view(u"a\0b", 3));
  EXPECT_EQ(text.length(), 3u);
  EXPECT_EQ(SysStringByteLen(text.get()), 6u);
  EXPECT_EQ(text.get()[3], 0);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

TEST(Bstr, Utf8RoundTrip) {
  // The emoji lies outside the 16-bit range and takes two UTF-16 units, so the round trip also
  // covers surrogate pairs.
  const std::string samples[] = {"", "plain", "全般", "\xF0\x9F\x98\x80 emoji"};
  for (const std::string& sample : samples) EXPECT_EQ(com::Bstr::fromUtf8(sample).utf8(), sample);
  // The literal is split because "\xFFa" would take the letter a as another hexadecimal digit.
  EXPECT_EQ(com::toUtf16("\xFF" "a"), u"\uFFFD" u"a");   // stray byte
  EXPECT_EQ(com::toUtf16("\xE5\x85"), u"\uFFFD");  // a cut sequence is one replacement character
}

struct Coercion {
  const char* name;
  com::Variant source;
  VARTYPE target;
  HRESULT expected;
  LONGLONG value;  // the number (or boolean) expected
};

// Sets the 64-bit type by hand, for values such as INT32_MIN - 1 that don't fit a LONG.
com::Variant i8(LONGLONG value) {
  com::Variant v;
  v.vt = VT_I8, v.llVal = value;
  return v;
}

TEST(VariantChangeType, NumbersBooleansAndTexts) {
  // The ranges are tested at their edges: 32767 still fits a short and 32768 overflows. True
  // becomes -1 because VARIANT_TRUE is -1, and the number 7 becomes that same value as a boolean.
  // Text may have blanks around the number, but an empty text is a type mismatch and not zero.
  const Coercion cases[] = {
      {"short to long", com::Variant(SHORT(-5)), VT_I4, S_OK, -5},
      {"long to short", com::Variant(LONG(32767)), VT_I2, S_OK, 32767},
      {"long to short overflow", com::Variant(LONG(32768)), VT_I2, DISP_E_OVERFLOW, 0},
      {"negative to unsigned", com::Variant(LONG(-1)), VT_UI4, DISP_E_OVERFLOW, 0},
      {"lowest long", i8(INT32_MIN), VT_I4, S_OK, INT32_MIN},
      {"below lowest long", i8(LONGLONG(INT32_MIN) - 1), VT_I4, DISP_E_OVERFLOW, 0},
      {"text to long", com::Variant(u" -42 "), VT_I4, S_OK, -42},
      {"word to long", com::Variant(u"forty"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"empty text to long", com::Variant(u""), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"huge text", com::Variant(u"99999999999999999999999"), VT_I8, DISP_E_OVERFLOW, 0},
      {"true to long", com::Variant(true), VT_I4, S_OK, -1},
      {"long to bool", com::Variant(LONG(7)), VT_BOOL, S_OK, VARIANT_TRUE},
      {"zero to bool", com::Variant(LONG(0)), VT_BOOL, S_OK, VARIANT_FALSE},
      {"text to bool", com::Variant(u"TRUE"), VT_BOOL, S_OK, VARIANT_TRUE},
      {"empty to long", com::Variant(), VT_I4, S_OK, 0},
  };
  for (const Coercion& c : cases) {
    com::Variant result;
    EXPECT_EQ(VariantChangeType(&result, &c.source, 0, c.target), c.expected) << c.name;
    // After a refusal the result must still be empty, and there is no number to compare.
    if (c.expected != S_OK) {
      EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
      continue;
    }
    EXPECT_EQ(result.vt, c.target) << c.name;
    com::Variant wide;
    // Widening to 64 bits lets one field, value, check every target type, whichever member of the
    // union holds the result.
    ASSERT_EQ(VariantChangeType(&wide, &result, 0, VT_I8), S_OK) << c.name;
    EXPECT_EQ(wide.llVal, c.value) << c.name;
  }
}

TEST(VariantChangeType, ToTextAndInPlace) {
  com::Variant number(LONG(-1234));
  // Source and destination are the same variant, so the number has to be read before the text
  // replaces it.
  ASSERT_EQ(VariantChangeType(&number, &number, 0, VT_BSTR), S_OK);
  ASSERT_EQ(number.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(number.bstrVal), u"-1234");
  com::Variant flag(false);
  ASSERT_EQ(VariantChangeType(&flag, &flag, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(flag.bstrVal), u"False");
}

TEST(VariantChangeType, ReadsThroughReferencesAndRefusesOddTypes) {
  LONG target = 77;
  com::Variant reference;
  reference.vt = VT_I4 | VT_BYREF, reference.plVal = &target;
  com::Variant result;
  ASSERT_EQ(VariantChangeType(&result, &reference, 0, VT_I2), S_OK);
  EXPECT_EQ(result.iVal, 77);

  com::Variant inner(u"12");
  com::Variant outer;
  // The outer variant only points at inner, so the conversion has to follow the reference first
  // and then parse the text "12".
  outer.vt = VT_VARIANT | VT_BYREF, outer.pvarVal = &inner;
  ASSERT_EQ(VariantChangeType(&result, &outer, 0, VT_I4), S_OK);
  EXPECT_EQ(result.lVal, 12);

  com::Variant null;
  null.vt = VT_NULL;
  EXPECT_EQ(VariantChangeType(&result, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // inner converted without trouble above, so these two refusals are due to the target type:
  // neither an array nor VT_VARIANT can be a target.
  EXPECT_EQ(VariantChangeType(&result, &inner, 0, VT_ARRAY | VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&result, &inner, 0, VT_VARIANT), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyOwnsItsOwnText) {
  com::Variant original(u"text");
  com::Variant copy(original);
  ASSERT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, original.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"text");
  // Frees the original's string. If the copy shared it, the last check would read released memory.
  VariantClear(&original);
  EXPECT_EQ(original.vt, VT_EMPTY);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"text");
}

TEST(Variant, ValueFieldSitsAtOffsetEight) {
  // Servers write numbers and addresses into the value field of an untyped VARIANT.
  VARIANT v;
  VariantInit(&v);
  // The type and three reserved words take 2 + 6 = 8 bytes, so the value begins at offset 8. On a
  // little-endian machine its lowest byte, 0x44, comes first.
  v.lVal = 0x11223344;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v);
  EXPECT_EQ(bytes[8], 0x44);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);  // an untyped value owns nothing
}

}  // namespace
