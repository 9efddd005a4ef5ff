/*
 * Splits a text into tokens in two passes: the first counts separators to bound the table, the
 * second copies the tokens with quotes and escapes resolved. Pointer table and token bytes share
 * one malloc block, so a single free() of the table releases both.
 */
#include "wox/cmdline.h"

#include <cstdlib>
#include <cstring>

#include "utf8.h"

namespace wox {
namespace {

// A character without a special meaning stands for itself, so an escaped quote or separator is
// taken literally. '0' puts a NUL inside the token, where C string functions stop.
char escaped(char c) {
  switch (c) {
    case '0':
      return '\0';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return c;
  }
}

std::size_t countSeparators(const char* text, std::size_t length, char separator) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; i += detail::characterLength(text, i, length))
    if (text[i] == separator) ++count;
  return count;
}

}  // namespace

int splitCommandLine(const char* text, char separator, char escape, char quote, const char* escapable,
                     char*** table) {
  if (!table) return 0;
  *table = nullptr;
  // Null text or a failed allocation leaves the table null; empty text also returns 0, but with a
  // table holding just the null entry.
  if (!text) return 0;
  const std::size_t length = std::strlen(text);
  // Every token but the last ends at a separator: at most separators + 1 tokens and a null entry.
  const std::size_t entries = countSeparators(text, length, separator) + 4;
  void* block = std::malloc(entries * sizeof(char*) + length + 1);
  if (!block) return 0;
  char** tokens = static_cast<char**>(block);
  char* out = static_cast<char*>(block) + entries * sizeof(char*);

  const auto isEscapable = [&](char c) { return escapable && c != '\0' && std::strchr(escapable, c); };
  int count = 0;
  std::size_t i = 0;
  // Two separators after the last token yield one more, empty token, since the skip reaches the
  // end inside this pass.
  while (i < length) {
    while (i < length && text[i] == separator) ++i;
    const bool quoted = quote != '\0' && i < length && text[i] == quote;
    if (quoted) ++i;
    tokens[count] = out;
    while (i < length) {
      const std::size_t characterBytes = detail::characterLength(text, i, length);
      if (characterBytes > 1) {
        std::memcpy(out, text + i, characterBytes);
        out += characterBytes;
        i += characterBytes;
        continue;
      }
      const char c = text[i];
      if (c == escape && i + 1 < length && isEscapable(text[i + 1])) {
        *out++ = escaped(text[i + 1]);
        i += 2;
      } else if (quoted && c == quote && (i + 1 == length || text[i + 1] == separator)) {
        // A quote closes only before a separator or the end: "a"b" gives a"b.
        i = i + 1 == length ? length : i + 2;
        break;
      } else if (!quoted && c == separator) {
        ++i;
        break;
      } else {
        *out++ = c;
        ++i;
      }
    }
    *out++ = '\0';
    ++count;
  }
  tokens[count] = nullptr;
  *table = tokens;
  return count;
}

}  // namespace wox
