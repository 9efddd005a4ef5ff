#pragma once
// Texts of the camera objects' answers: UTF-16 fields of fixed size in the argument structures.
#include <cstddef>
#include <string>

#include "winsys/types.h"

namespace devtext {

// Copies text with its terminator into a field of `units` units (cut to fit); returns the bytes
// written, terminator included.
int copyText(WCHAR* field, std::size_t units, const std::u16string& text);

// A narrow text of the camera (UTF-8) as UTF-16; bytes that are no valid UTF-8 become U+FFFD.
std::u16string fromCameraText(const std::string& text);

}  // namespace devtext
