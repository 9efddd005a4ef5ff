#pragma once
// GUID text forms ("{6B29FC40-CA47-1067-B31D-00DD010662DA}": 38 characters, upper-case hexadecimal)
// and the well-known interface ids. The ids are plain constants with a copy per module: shared inline
// variables would be unique symbols, which keep a module from ever being unloaded.
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/types.h"

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_NULL = GUID_NULL;
constexpr CLSID CLSID_NULL = GUID_NULL;
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Writes the braced text form with its terminator into text; answers the characters written including
// the terminator, or 0 when capacity (in characters) is below 39.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int capacity);
// Parses a braced GUID text or, failing that, a registered ProgID. NOERROR, or CO_E_CLASSSTRING.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);

namespace com {
std::string toString(REFGUID guid);
// The braced form; with requireBraces false the 36 characters without braces are accepted as well.
// Hexadecimal digits of either case; anything else (spaces, missing or extra characters) is refused.
std::optional<GUID> parseGuid(std::string_view text, bool requireBraces = true);
}  // namespace com
