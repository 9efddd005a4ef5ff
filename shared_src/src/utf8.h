#pragma once
// Walking 8-bit texts character by character. Texts are UTF-8: a well-formed multi-byte sequence is
// one character, so none of its bytes is ever taken for a separator; any other byte stands alone.
#include <cstddef>

namespace wox::detail {

// Bytes of the character at text[index]; index < end.
std::size_t characterLength(const char* text, std::size_t index, std::size_t end);

}  // namespace wox::detail
