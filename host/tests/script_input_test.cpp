// The script's bytes as they arrive, in any cut, become commands or refusals of whole lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptinput.h"

namespace {

// The three refusal texts carry the "!" that shown() puts before a refusal, so they compare equal
// to its output as they stand.
const std::string kNul = "!bad command: the line holds a NUL byte";
const std::string kNotUtf8 = "!bad command: the line is not UTF-8";
// The number in this text is the bound the first test passes to CScriptInput; changing one means
// changing the other.
const std::string kTooLong = "!bad command: the line is longer than 16 bytes";

// Commands as their text, refusals as "!" and the answer's reason.
std::vector<std::string> shown(const QList<ScriptCommand>& commands) {
  std::vector<std::string> out;
  for (const ScriptCommand& c : commands) out.push_back(c.refused() ? "!" + c.refusal.toStdString() : c.text.toStdString());
  return out;
}

struct Case {
  const char* what;
  std::vector<std::string> chunks;  // the reads, in order; the input ends after the last
  std::vector<std::string> commands;
};

TEST(ScriptInput, LinesInAnyCutBecomeCommandsOrRefusals) {
  using S = std::string;
  // Chunks holding a NUL are built with their length, because a std::string made from a bare
  // literal ends at the first NUL: "page\0quit\n" is 4 + 1 + 4 + 1 = 10 bytes. For the bound,
  // 0123456789abcdef is exactly 16 bytes and passes, while a trailing g makes 17 and is refused.
  // In the case with several reads, two reads of 8 bytes reach 16 and the third, one byte long,
  // passes it.
  const Case cases[] = {
      {"commands on lines and after ';'", {"page;tool pen\nquit\n"}, {"page", "tool pen", "quit"}},
      {"a line cut anywhere", {"pa", "ge\nqu", "it", "\n"}, {"page", "quit"}},
      {"empty lines and CR LF", {"\r\n\n ; \npage\r\n"}, {"page"}},
      {"the last line needs no line end", {"page\nquit"}, {"page", "quit"}},
      {"a NUL refuses its line only", {S("page\0quit\n", 10), "quit\n"}, {kNul, "quit"}},
      {"a NUL in a read of its own", {"pa", S("\0", 1), "ge\nquit\n"}, {kNul, "quit"}},
      {"a NUL on the last line", {S("quit\0", 5)}, {kNul}},
      {"a character cut between reads", {"a \xe3", "\x81\x82\n"}, {"a \xe3\x81\x82"}},
      {"a stray continuation byte", {"page \x80\nquit\n"}, {kNotUtf8, "quit"}},
      {"no lead byte", {"\xff\n"}, {kNotUtf8}},
      {"a character cut by the line end", {"\xe3\x81\nquit\n"}, {kNotUtf8, "quit"}},
      {"an overlong slash", {"\xc0\xaf\n"}, {kNotUtf8}},
      {"an overlong three-byte form", {"\xe0\x80\xaf\n"}, {kNotUtf8}},
      {"a surrogate", {"\xed\xa0\x80\n"}, {kNotUtf8}},
      {"past U+10FFFF", {"\xf4\x90\x80\x80\n"}, {kNotUtf8}},
      {"the highest code point", {"\xf4\x8f\xbf\xbf\n"}, {"\xf4\x8f\xbf\xbf"}},
      {"a line as long as the bound", {"0123456789abcdef\n"}, {"0123456789abcdef"}},
      {"two lines as long as the bound", {"0123456789abcdef\nfedcba9876543210\n"}, {"0123456789abcdef", "fedcba9876543210"}},
      {"one byte more", {"0123456789abcdefg\nquit\n"}, {kTooLong, "quit"}},
      {"the bound passed over several reads", {"01234567", "89abcdef", "g", "hijk", "lmn\nquit\n"}, {kTooLong, "quit"}},
      {"the bound passed by the line end's own read", {"0123456789", "abcdefg\nquit\n"}, {kTooLong, "quit"}},
      {"a long line that never ends", {"0123456789abcdefg", "hij"}, {kTooLong}},
      {"bad bytes in a long line's rest are not looked at", {"0123456789abcdefg", S("\0\xff", 2), "\nquit\n"}, {kTooLong, "quit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new input for each case, so an unfinished line of one case cannot run into the next.
    CScriptInput input(16);
    QList<ScriptCommand> commands;
    // take() gives back the lines a read completes; a last line without a line end, such as "quit"
    // after "page\n", comes from finish().
    for (const std::string& chunk : c.chunks) commands += input.take(chunk.data(), chunk.size());
    commands += input.finish();
    EXPECT_EQ(shown(commands), c.commands);
  }
}

TEST(ScriptInput, ALongLineIsRefusedOnceAndNotKept) {
  CScriptInput input(4096);
  const std::string chunk(1000, 'a');
  QList<ScriptCommand> commands;
  int mostKept = 0;
  // A thousand reads of 1000 bytes make one line of 1,000,000 bytes, and the fifth read, at 5000
  // bytes, already passes the bound of 4096.
  for (int i = 0; i < 1000; ++i) {
    commands += input.take(chunk.data(), chunk.size());
    // Sampled after each read, so a buffer that grew and was emptied later would still show.
    mostKept = std::max(mostKept, input.pendingBytes());
  }
  // The first line end closes the long line, and "page" after it has to come through as a normal
  // command.
  commands += input.take("\npage\n", 6);
  EXPECT_LE(mostKept, 4096);
  EXPECT_EQ(input.pendingBytes(), 0);
  EXPECT_THAT(shown(commands), ::testing::ElementsAre("!bad command: the line is longer than 4096 bytes", "page"));
}

}  // namespace
