/*
 * Keeps each string in one malloc block: a 4-byte byte count, the UTF-16 characters and a
 * terminating zero. The BSTR handed out points at the characters, so measuring and freeing first
 * step back over the count. Bstr owns one such pointer, and release gives that ownership away.
 */
#include "com/bstr.h"

#include "winsys/utf16.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>

namespace {
// The byte count in front of the characters.
using Prefix = std::uint32_t;

Prefix* prefixOf(BSTR text) { return reinterpret_cast<Prefix*>(reinterpret_cast<char*>(text) - sizeof(Prefix)); }
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte count plus the terminator must fit the 32-bit prefix: (4294967295 - 2) / 2 gives at
  // most 2147483646 characters.
  constexpr size_t kMaxLength = (std::numeric_limits<Prefix>::max() - sizeof(OLECHAR)) / sizeof(OLECHAR);
  if (length > kMaxLength) return nullptr;
  const size_t bytes = size_t(length) * sizeof(OLECHAR);
  char* block = static_cast<char*>(std::malloc(sizeof(Prefix) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const Prefix prefix = static_cast<Prefix>(bytes);
  std::memcpy(block, &prefix, sizeof prefix);
  BSTR result = reinterpret_cast<BSTR>(block + sizeof(Prefix));
  // Without a source the characters are zeroed, and the length still counts them in full.
  if (text) {
    std::memcpy(result, text, bytes);
  } else {
    std::memset(result, 0, bytes);
  }
  result[length] = 0;
  return result;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text) {
  if (text) std::free(prefixOf(text));
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  Prefix bytes;
  std::memcpy(&bytes, prefixOf(text), sizeof bytes);
  return bytes;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace com {

std::u16string toUtf16(std::string_view text) { return winsys::utf8ToUtf16(text); }

std::string toUtf8(std::u16string_view text) { return winsys::utf16ToUtf8(text); }

Bstr::Bstr(std::u16string_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  if (!text_) throw std::bad_alloc();
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) {
    SysFreeString(text_);
    text_ = other.release();
  }
  return *this;
}

BSTR Bstr::release() {
  BSTR text = text_;
  text_ = nullptr;
  return text;
}

BSTR* Bstr::out() {
  // The old string is freed and text_ is null before its address goes out, so a callee can
  // overwrite the slot without leaking.
  SysFreeString(release());
  return &text_;
}

}  // namespace com
