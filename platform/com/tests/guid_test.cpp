/*
 * Converts GUIDs to text and back, first through com::toString and com::parseGuid, then through
 * the wide StringFromGUID2 and CLSIDFromString. Output is in upper case with braces, while parsing
 * also takes lower case.
 */
#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/guid.h"

namespace {

constexpr GUID kSample = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

TEST(Guid, TextFormRoundTrip) {
  EXPECT_EQ(com::toString(kSample), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(com::toString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  std::optional<GUID> parsed = com::parseGuid("{6b29fc40-ca47-1067-b31d-00dd010662da}");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, kSample);
}

TEST(Guid, RefusesMalformedTexts) {
  const char* cases[] = {
      "",
      "6B29FC40-CA47-1067-B31D-00DD010662DA",     // braces required
      "{6B29FC40-CA47-1067-B31D-00DD010662D}",    // one digit short
      "{6B29FC40-CA47-1067-B31D-00DD010662DAA}",  // one digit long
      "{6B29FC40CCA47-1067-B31D-00DD010662DA}",   // hyphen missing
      "{6B29FC40-CA47-1067-B31D-00DD010662DG}",   // not hexadecimal
      "{ 6B29FC4-CA47-1067-B31D-00DD010662DA}",   // blank inside
      "(6B29FC40-CA47-1067-B31D-00DD010662DA)",
  };
  for (const char* text : cases) EXPECT_FALSE(com::parseGuid(text)) << text;
  // With false as the second argument the braces may be left out, so a text refused in the list
  // above parses here.
  EXPECT_TRUE(com::parseGuid("6B29FC40-CA47-1067-B31D-00DD010662DA", false));
}

TEST(Guid, WideForms) {
  OLECHAR text[39];
  // The braced text has 38 characters and its terminating zero needs one more. A buffer of 38
  // therefore gives 0, and one of 39 returns 39, the terminator counted.
  EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);
  ASSERT_EQ(StringFromGUID2(kSample, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");

  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(text, &clsid), NOERROR);
  EXPECT_EQ(clsid, kSample);
  // clsid still holds kSample from the call above, so the next check shows that a refused text
  // resets the output to CLSID_NULL.
  EXPECT_EQ(CLSIDFromString(u"{6B29FC40-CA47-1067-B31D-00DD010662DX}", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID_NULL);
}

}  // namespace
