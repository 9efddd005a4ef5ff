#pragma once
// UTF-8 <-> UTF-16 for the wide entry points. Malformed input becomes U+FFFD; never throws but for
// memory.
#include <string>

namespace winsys::detail {

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

}  // namespace winsys::detail
