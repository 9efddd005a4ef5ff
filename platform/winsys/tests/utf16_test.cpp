/*
 * Converts a table of strings between UTF-8 and UTF-16 in both directions, then checks that
 * ill-formed input becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include "winsys/utf16.h"

using winsys::utf16ToUtf8;
using winsys::utf8ToUtf16;

TEST(Utf16, RoundTripsAndReplacesIllFormedInput) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  }
  // The literal is split because \xFF would otherwise take the b as another hex digit.
  EXPECT_EQ(utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(utf8ToUtf16("\xC0\x80"), u"\uFFFD");  // overlong
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}
