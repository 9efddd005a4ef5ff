#pragma once
// UTF-8 <-> UTF-16 for wide entry points and wide strings of every layer. Malformed input becomes
// U+FFFD; never throws but for memory.
#include <string>
#include <string_view>

namespace winsys {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view text);

}  // namespace winsys
