/*
 * Measures one UTF-8 character from its lead byte and the continuation bytes after it, falling
 * back to 1.
 */
#include "utf8.h"

namespace wox::detail {

std::size_t characterLength(const char* text, std::size_t index, std::size_t end) {
  const auto lead = static_cast<unsigned char>(text[index]);
  std::size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 1;
  // Cut off by the end: E6 97 alone counts as single bytes.
  if (end - index < length) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[index + i]) & 0xC0) != 0x80) return 1;
  return length;
}

}  // namespace wox::detail
