/*
 * Converts between UTF-8 and UTF-16 one code point at a time and checks text for valid UTF-8. Both
 * conversions put U+FFFD in place of what they cannot decode and carry on, while isUtf8 stops at
 * the first such place. It shares its decoder with utf8ToUtf16, so the two agree on what is
 * malformed.
 */
#include "winsys/utf16.h"

namespace winsys {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above 0x10FFFF, so no decoded code point can equal it.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes one code point at text[i] and moves i past it; kMalformed for a byte sequence that is not
// UTF-8.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int trailing = 0;
  char32_t code = 0;
  // The smallest code that needs this length; it rejects overlong forms, such as C0 80, which
  // decodes to 0.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    trailing = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    trailing = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    trailing = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kMalformed;
  }
  for (int n = 0; n < trailing; ++n) {
    // The offending byte is not consumed: E2 41 gives one U+FFFD and then the letter A.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kMalformed;
    code = (code << 6) | (byte(i++) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < minimum || code > 0x10FFFF || surrogate ? kMalformed : code;
}

void encodeUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = decodeUtf8(text, i);
    if (code == kMalformed) code = kReplacement;
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
      // 0x200, give DE00.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The increment consumes the low half too; a half without its partner becomes U+FFFD below.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    encodeUtf8(code, out);
  }
  return out;
}

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (decodeUtf8(text, i) == kMalformed) return false;
  return true;
}

}  // namespace winsys
