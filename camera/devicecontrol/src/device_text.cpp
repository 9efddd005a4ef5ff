#include "device_text.h"

#include <algorithm>

namespace devtext {

int copyText(WCHAR* field, std::size_t units, const std::u16string& text) {
  if (units == 0) return 0;
  const std::size_t count = std::min(text.size(), units - 1);
  std::copy_n(text.data(), count, field);
  field[count] = 0;
  return static_cast<int>((count + 1) * sizeof(WCHAR));
}

namespace {

// Length of the UTF-8 sequence that starts with lead, and the payload bits of the lead byte.
bool sequenceStart(unsigned char lead, std::size_t* length, char32_t* bits) {
  if (lead < 0x80) { *length = 1; *bits = lead; return true; }
  if (lead >= 0xC2 && lead < 0xE0) { *length = 2; *bits = lead & 0x1Fu; return true; }
  if (lead >= 0xE0 && lead < 0xF0) { *length = 3; *bits = lead & 0x0Fu; return true; }
  if (lead >= 0xF0 && lead < 0xF5) { *length = 4; *bits = lead & 0x07u; return true; }
  return false;
}

bool decodeOne(const std::string& text, std::size_t* at, char32_t* out) {
  std::size_t length = 0;
  char32_t code = 0;
  if (!sequenceStart(static_cast<unsigned char>(text[*at]), &length, &code)) return false;
  if (*at + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0u) != 0x80u) return false;
    code = (code << 6) | (next & 0x3Fu);
  }
  static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
  *at += length;
  *out = code;
  return true;
}

}  // namespace

std::u16string fromCameraText(const std::string& text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code = 0;
    if (!decodeOne(text, &at, &code)) {
      out.push_back(u'\uFFFD');
      ++at;
    } else if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace devtext
