/*
 * Fits camera text into fixed-size UTF-16 fields, always terminated unless the field has no units.
 */
#include "device_text.h"

#include <algorithm>

#include "winsys/utf16.h"

namespace devtext {

int copyText(WCHAR* field, std::size_t units, const std::u16string& text) {
  if (units == 0) return 0;
  // One unit is kept for the terminator: "abcdef" in four units becomes "abc" and returns 8.
  const std::size_t count = std::min(text.size(), units - 1);
  std::copy_n(text.data(), count, field);
  field[count] = 0;
  return static_cast<int>((count + 1) * sizeof(WCHAR));
}

std::u16string fromCameraText(const std::string& text) { return winsys::utf8ToUtf16(text); }

}  // namespace devtext
