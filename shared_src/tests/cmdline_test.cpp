/*
 * Tests how splitCommandLine cuts text into tokens under different separator, escape and quote
 * settings. Most cases go through the split helper, which copies the returned table into a vector
 * and frees it; cases with null bytes or a null text call the function directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "wox/cmdline.h"

namespace {

struct Split {
  int count;
  std::vector<std::string> tokens;
};

// Splits and reads the table back, checking its null entry.
Split split(const char* text, char separator, char escape, char quote, const char* escapable) {
  char** table = nullptr;
  Split result;
  result.count = wox::splitCommandLine(text, separator, escape, quote, escapable, &table);
  // Without a table there is nothing to read or free, and only the count is kept.
  if (!table) return result;
  for (int i = 0; i < result.count; ++i) result.tokens.emplace_back(table[i]);
  EXPECT_EQ(table[result.count], nullptr);
  // One free releases the table and its tokens together, so they must be copied before it.
  std::free(table);
  return result;
}

TEST(SplitCommandLine, Tokens) {
  // A single separator after a token only ends it, so "a b " gives two tokens, while further ones
  // add one empty token however many follow. A quote opens a quoted token only at its start, and
  // closes it only before a separator or the end, as in "a"b c".
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // The player's settings: blank, backslash escape, double quote, only the quote escapable.
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"a b ", {"a", "b"}},
      {"a b  ", {"a", "b", ""}},
      {"a b   ", {"a", "b", ""}},
      {"   a", {"a"}},
      {"", {}},
      {"   ", {""}},
      {"\"\"", {""}},
      {"prog \"\"", {"prog", ""}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"a\"b c\"", {"a\"b c"}},
      {"\"unterminated x", {"unterminated x"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\b c\\", {"a\\b", "c\\"}},
      {"\"say \\\"hi\\\"\" x", {"say \"hi\"", "x"}},
      {"a\"b c", {"a\"b", "c"}},
      // Multi-byte characters are copied whole.
      {"grüße \"日本 語\" x", {"grüße", "日本 語", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Split result = split(c.text, ' ', '\\', '"', "\"");
    EXPECT_EQ(result.count, static_cast<int>(c.tokens.size()));
    EXPECT_EQ(result.tokens, c.tokens);
  }
}

TEST(SplitCommandLine, EscapableCharactersAndControlLetters) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Of the escapable characters, n, t, r, f and 0 turn into control characters, while the comma
  // stands for itself and so no longer separates.
  const Case cases[] = {
      {"a\\nb\\tc,d", {"a\nb\tc", "d"}},
      {"\\f\\r\\,x,y", {"\f\r,x", "y"}},
      {"\\q\\", {"\\q\\"}},  // not escapable, or nothing after it: ordinary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split(c.text, ',', '\\', 0, "ntrf0,").tokens, c.tokens);
  }
  char** table = nullptr;
  ASSERT_EQ(wox::splitCommandLine("x\\0y", ' ', '\\', 0, "0", &table), 1);
  // The token contains a null byte, so three bytes are compared; reading it as a C string would
  // stop after "x".
  EXPECT_EQ(std::string(table[0], 3), std::string("x\0y", 3));
  std::free(table);
}

TEST(SplitCommandLine, NoQuoteOrEscapeConfigured) {
  const Split result = split("\"a b\" c\\\"", ' ', 0, 0, nullptr);
  EXPECT_EQ(result.tokens, (std::vector<std::string>{"\"a", "b\"", "c\\\""}));
}

TEST(SplitCommandLine, InvalidUtf8BytesStandAlone) {
  // A lead byte without its continuation must not swallow the separator after it.
  const Split result = split("a\xC3 b\xE6\x97 c\xE6", ' ', '\\', '"', "\"");
  EXPECT_EQ(result.tokens, (std::vector<std::string>{"a\xC3", "b\xE6\x97", "c\xE6"}));
}

// Empty quoted tokens are the densest input here, three characters for each table entry. The 500
// pairs give 500 tokens, and the surplus blanks at the end give one more.
TEST(SplitCommandLine, ManyTokensFitTheBlock) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "\"\" ";
  text += "  ";
  const Split result = split(text.c_str(), ' ', '\\', '"', "\"");
  EXPECT_EQ(result.count, 501);
  // Starts as a non-null marker to show that a null text resets the table.
  char** table = reinterpret_cast<char**>(1);
  EXPECT_EQ(wox::splitCommandLine(nullptr, ' ', 0, 0, nullptr, &table), 0);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
