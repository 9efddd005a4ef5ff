#pragma once
// BSTR: a counted UTF-16 string owned by whoever holds it. The 32-bit byte count sits in front of the
// characters, a terminating zero after them; a null BSTR is the empty string.
#include <string>
#include <string_view>

#include "com/types.h"

using BSTR = OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);
// length characters copied from text, or zero-filled when text is null. Null when out of memory.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace com {

// UTF-8 <-> UTF-16; invalid sequences become U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);
inline std::string toUtf8(const OLECHAR* text) { return text ? toUtf8(std::u16string_view(text)) : std::string(); }

// Owner of one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text);
  static Bstr fromUtf8(std::string_view text) { return Bstr(toUtf16(text)); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(other.release()) {}
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr() { SysFreeString(text_); }

  BSTR get() const { return text_; }
  // Gives up ownership.
  BSTR release();
  // Frees the held string and answers the slot for an out parameter.
  BSTR* out();
  UINT length() const { return SysStringLen(text_); }
  std::u16string_view view() const { return {text_ ? text_ : u"", length()}; }
  std::string utf8() const { return toUtf8(view()); }

 private:
  BSTR text_ = nullptr;
};

}  // namespace com
