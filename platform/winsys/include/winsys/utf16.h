#pragma once
// Conversion between the wide strings of the wide-character functions (UTF-16) and UTF-8.
// Ill-formed input becomes U+FFFD.
#include <string>

#include "winsys/types.h"

namespace winsys {

std::string utf16ToUtf8(const std::u16string& text);
// A null pointer gives the empty string.
std::string utf16ToUtf8(LPCWSTR text);
std::u16string utf8ToUtf16(const std::string& text);

}  // namespace winsys
