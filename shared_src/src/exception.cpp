/*
 * Builds the text used in error messages: a "file(line): text" prefix and integers as strings. A
 * null file name is treated as empty.
 */
#include "wox/exception.h"

#include <cstdio>
#include <sstream>

namespace wox {

std::string formatErrorMessage(const char* file, int line, const std::string& text) {
  char location[32];
  std::snprintf(location, sizeof location, "(%d): ", line);
  std::string result = file ? file : "";
  result += location;
  result += text;
  return result;
}

std::string toString(int value, int radix) {
  // A radix outside 2 to 36 has no digits in the table, so it falls back to 10.
  if (radix < 2 || radix > 36) radix = 10;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Work in the unsigned domain so that INT_MIN has a magnitude.
  const bool negative = value < 0;
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  std::string reversed;
  // Digits come out lowest first, and the loop body runs once even for 0, giving "0". For -10 in
  // radix 2 this collects "0101", then '-', which reversed reads "-1010".
  do {
    reversed += digits[magnitude % static_cast<unsigned>(radix)];
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  if (negative) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string toString(int value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

}  // namespace wox
