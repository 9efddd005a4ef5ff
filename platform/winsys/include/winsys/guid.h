#pragma once
// GUIDs: 16-byte identifiers with their usual text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include <cstring>
#include <string>

#include "winsys/types.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
#endif

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

namespace winsys {

// Parses the 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces, nothing after them).
// Returns false and leaves out all zero for any other text.
bool parseGuid(const std::string& text, GUID& out);

// The 38-character form with braces and upper-case digits.
std::string guidToString(const GUID& guid);

}  // namespace winsys
