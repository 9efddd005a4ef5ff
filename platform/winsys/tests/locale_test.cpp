/*
 * Checks that GetLocaleInfoW turns language identifiers into UTF-16 locale names, first asking for
 * the size and then filling a buffer of that size, and that it refuses unknown identifiers, short
 * buffers and other information types.
 */
#include "winsys/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "winsys/errors.h"

namespace {

TEST(LocaleInfo, NamesOfLanguageIdentifiers) {
  struct Case {
    LCID lcid;
    std::u16string name;  // empty: unknown
  };
  const Case cases[] = {{0x409, u"en-US"}, {0x809, u"en-GB"}, {0x411, u"ja-JP"}, {0x40A, u"es-ES_tradnl"},
                        {0x416, u"pt-BR"}, {0x09, u""},       {0x7777, u""}};
  for (const Case& c : cases) {
    const int needed = GetLocaleInfoW(c.lcid, LOCALE_SNAME, nullptr, 0);
    if (c.name.empty()) {
      EXPECT_EQ(needed, 0) << std::hex << c.lcid;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
      continue;
    }
    ASSERT_EQ(needed, static_cast<int>(c.name.size()) + 1) << std::hex << c.lcid;
    // Filled with 'x' so that the comparison below proves the call wrote the terminator too.
    std::u16string buffer(static_cast<size_t>(needed), u'x');
    EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_SNAME, buffer.data(), needed), needed);
    EXPECT_EQ(buffer, c.name + u'\0');
  }
}

TEST(LocaleInfo, RefusesShortBuffersAndOtherTypes) {
  // One short: "en-US" needs five characters and a terminator.
  char16_t buffer[5];
  EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_SNAME, buffer, 5), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoW(0x409, 0x2, buffer, 5), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
