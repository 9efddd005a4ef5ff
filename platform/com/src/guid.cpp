/*
 * Converts GUIDs to and from text, with or without braces, and serves the COM string functions on
 * top of that. CLSIDFromString treats text of braced shape as a GUID and looks up anything else as
 * a ProgID.
 */
#include "com/guid.h"

#include "com/activation.h"
#include "com/bstr.h"

namespace com {

std::string toString(REFGUID guid) { return winsys::guidToString(guid); }

std::optional<GUID> parseGuid(std::string_view text, bool requireBraces) {
  // Braces are cut off here, so the inner parser sees 36 characters in both accepted forms.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  } else if (requireBraces || text.size() != 36) {
    return std::nullopt;
  }
  GUID guid{};
  if (!winsys::parseGuid(std::string(text), guid)) return std::nullopt;
  return guid;
}

}  // namespace com

int StringFromGUID2(REFGUID guid, LPOLESTR text, int capacity) {
  const std::string narrow = com::toString(guid);
  const int needed = static_cast<int>(narrow.size()) + 1;
  // The capacity has to include the terminating zero: a text of 38 characters needs 39. Zero is
  // returned when nothing was written.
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
  // Text of this shape that doesn't parse is an error and is not tried as a ProgID.
  if (narrow.size() == 38 && narrow.front() == '{') {
    std::optional<GUID> guid = com::parseGuid(narrow);
    if (!guid) return CO_E_CLASSSTRING;
    *clsid = *guid;
    return NOERROR;
  }
  return CLSIDFromProgID(text, clsid);
}
