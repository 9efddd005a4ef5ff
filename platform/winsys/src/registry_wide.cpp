// The wide registry functions: UTF-16 at the caller, UTF-8 in the store.
#include <optional>

#include "registry_buffers.h"
#include "registry_keys.h"
#include "registry_ops.h"
#include "winsys/utf16.h"
#include "winsys/registry.h"

using winsys::utf16ToUtf8;
using winsys::utf8ToUtf16;
using winsys::reg::guarded;
using winsys::reg::injectedFailure;

namespace {

// Keeps null apart from empty text: null gives nullopt, an empty string gives "". RegOpenKeyExW
// hands the difference on to openKey, while RegQueryValueExW folds both into "".
std::optional<std::string> narrow(LPCWSTR text) {
  if (!text) return std::nullopt;
  return utf16ToUtf8(text);
}

bool holdsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

// *result is cleared before anything can fail, so even an injected failure leaves the caller a
// null key rather than a stale one.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (result) *result = nullptr;
  if (const LONG error = injectedFailure("RegOpenKeyExW")) return error;
  if (!result) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    const std::optional<std::string> path = narrow(subKey);
    return winsys::reg::openKey(key, path ? path->c_str() : nullptr, access, *result);
  });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (const LONG error = injectedFailure("RegQueryValueExW")) return error;
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    winsys::reg::Value value;
    if (const LONG error = winsys::reg::queryValue(key, nullptr, narrow(name).value_or(""), value)) return error;
    // Stored before the copy is tried, so the caller learns the type whatever copyData returns.
    if (type) *type = value.type;
    // Other types, such as REG_BINARY, go out byte for byte, because widening would change their
    // data.
    if (!holdsText(value.type))
      return winsys::reg::copyData(value.data.data(), value.data.size(), data, size);
    // Terminating zeros travel along: each becomes a wide zero.
    const std::u16string text = utf8ToUtf16(std::string(value.data.begin(), value.data.end()));
    // The size counts bytes, not characters: a stored "ab" with its zero is 3 bytes, becomes 3
    // UTF-16 units and is passed on as 6.
    return winsys::reg::copyData(text.data(), text.size() * sizeof(char16_t), data, size);
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, void* lastWriteTime) {
  if (const LONG error = injectedFailure("RegEnumKeyExW")) return error;
  if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    std::string found;
    if (const LONG error = winsys::reg::subKeyAt(key, index, found)) return error;
    // A failed name copy ends the call here, before lastWriteTime and the class outputs are
    // touched.
    if (const LONG error = winsys::reg::copyName(utf8ToUtf16(found), name, nameLength)) return error;
    winsys::reg::clearWriteTime(lastWriteTime);
    return winsys::reg::copyEmptyClass(keyClass, classLength);
  });
}
