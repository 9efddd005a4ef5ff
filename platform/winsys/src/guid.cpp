/*
 * Converts GUIDs from and to text. parseGuid() takes the 36-character form without braces, while
 * guidToString() adds them, so its output must lose the braces before it can be parsed again.
 */
#include "winsys/guid.h"

#include <cstdio>

namespace winsys {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parseGuid(const std::string& text, GUID& out) {
  // Cleared first, so a failed parse leaves a zero GUID and not the old value.
  out = GUID{};
  if (text.size() != 36) return false;
  BYTE bytes[16];
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    // The groups between hyphens have even lengths, so pairs never straddle a hyphen and i + 1
    // stays in range.
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[count++] = static_cast<BYTE>(high * 16 + low);
    i += 2;
  }
  GUID g{};
  // Text order is high byte first, so 01020304 gives 0x01020304 on any byte order.
  g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  out = g;
  return true;
}

std::string guidToString(const GUID& g) {
  // 38 characters and the terminator.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

}  // namespace winsys
