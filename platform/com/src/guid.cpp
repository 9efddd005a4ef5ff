#include "com/guid.h"

#include <cstdio>

#include "com/activation.h"
#include "com/bstr.h"

namespace com {

std::string toString(REFGUID guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at text[pos].
bool readHex(std::string_view text, size_t pos, int digits, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int digit = hexDigit(text[pos + i]);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}
}  // namespace

std::optional<GUID> parseGuid(std::string_view text, bool requireBraces) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  } else if (requireBraces || text.size() != 36) {
    return std::nullopt;
  }
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
  GUID guid{};
  std::uint32_t value = 0;
  if (!readHex(text, 0, 8, value)) return std::nullopt;
  guid.Data1 = value;
  if (!readHex(text, 9, 4, value)) return std::nullopt;
  guid.Data2 = static_cast<WORD>(value);
  if (!readHex(text, 14, 4, value)) return std::nullopt;
  guid.Data3 = static_cast<WORD>(value);
  static constexpr size_t kBytePositions[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(text, kBytePositions[i], 2, value)) return std::nullopt;
    guid.Data4[i] = static_cast<BYTE>(value);
  }
  return guid;
}

}  // namespace com

int StringFromGUID2(REFGUID guid, LPOLESTR text, int capacity) {
  const std::string narrow = com::toString(guid);
  const int needed = static_cast<int>(narrow.size()) + 1;
  if (!text || capacity < needed) return 0;
  for (size_t i = 0; i < narrow.size(); ++i) text[i] = static_cast<OLECHAR>(narrow[i]);
  text[narrow.size()] = 0;
  return needed;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_NULL;
  if (!text) return CO_E_CLASSSTRING;
  const std::string narrow = com::toUtf8(text);
  if (narrow.size() == 38 && narrow.front() == '{') {
    std::optional<GUID> guid = com::parseGuid(narrow);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return NOERROR;
  }
  return CLSIDFromProgID(text, clsid);
}
