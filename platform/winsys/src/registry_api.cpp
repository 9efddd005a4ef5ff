// The narrow (8-bit, UTF-8) registry functions.
#include "registry_buffers.h"
#include "registry_keys.h"
#include "registry_ops.h"
#include "winsys/registry.h"

using winsys::reg::guarded;
using winsys::reg::injectedFailure;

namespace {

// A null name and an empty one address the same value, the key's unnamed one.
std::string valueName(LPCSTR name) { return name ? name : ""; }

// The RRF_RT_* bit of a value type; 0 for types that no filter names.
DWORD typeFilterBit(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

// ERROR_UNSUPPORTED_TYPE when the filter excludes the value's type (RRF_RT_ANY excludes none, also
// none of the types that have no bit of their own); a binary value read as a number must have that
// number's size.
LONG checkTypeFilter(const winsys::reg::Value& value, DWORD filter) {
  if (filter != RRF_RT_ANY && !(filter & typeFilterBit(value.type))) return ERROR_UNSUPPORTED_TYPE;
  if (value.type == REG_BINARY) {
    // RRF_RT_DWORD and RRF_RT_QWORD include the bit for binary values, so such a value passes the
    // test above and its size decides: 3 bytes read as RRF_RT_DWORD give ERROR_DATATYPE_MISMATCH.
    // The filter is compared as a whole because RRF_RT_ANY contains these bits too and must not
    // demand a size.
    const std::size_t expected = filter == RRF_RT_DWORD ? 4 : filter == RRF_RT_QWORD ? 8 : 0;
    if (expected && value.data.size() != expected) return ERROR_DATATYPE_MISMATCH;
  }
  return ERROR_SUCCESS;
}

// Strings stored without their terminating zero get one (a list of strings two).
void terminateStrings(winsys::reg::Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return;
  std::vector<BYTE>& data = value.data;
  if (data.empty() || data.back() != 0) data.push_back(0);
  // A list stored as "a" has become "a\0" above and becomes "a\0\0" here. An empty list ends up as
  // a single zero, since it has no second last byte to test.
  if (value.type == REG_MULTI_SZ && data.size() >= 2 && data[data.size() - 2] != 0) data.push_back(0);
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  // Cleared before anything can fail, so the caller finds a null key after an injected failure
  // too.
  if (result) *result = nullptr;
  if (const LONG error = injectedFailure("RegCreateKeyExA")) return error;
  if (!result) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    DWORD how = 0;
    const LONG error = winsys::reg::createKey(key, subKey, access, *result, how);
    // The disposition is written only on success; after a failure the caller's variable keeps its
    // old value.
    if (error == ERROR_SUCCESS && disposition) *disposition = how;
    return error;
  });
}

// Has no injection point of its own: a failure armed for "RegCreateKeyExA" or for "*" hits this
// call through the function it forwards to.
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  // As in RegCreateKeyExA, the result is null on the early failures below.
  if (result) *result = nullptr;
  if (const LONG error = injectedFailure("RegOpenKeyExA")) return error;
  if (!result) return ERROR_INVALID_PARAMETER;
  return guarded([&] { return winsys::reg::openKey(key, subKey, access, *result); });
}

LONG RegCloseKey(HKEY key) {
  // An injected failure returns before the handle is removed, so the key is still open and has to
  // be closed again.
  if (const LONG error = injectedFailure("RegCloseKey")) return error;
  return guarded([&] { return winsys::reg::closeKeyHandle(key); });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (const LONG error = injectedFailure("RegDeleteKeyA")) return error;
  return guarded([&] { return winsys::reg::deleteKey(key, subKey); });
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  if (const LONG error = injectedFailure("RegDeleteTreeA")) return error;
  return guarded([&] { return winsys::reg::deleteTree(key, subKey); });
}

// Returns the bytes as they are stored, without adding a missing terminating zero as RegGetValueA
// does. With null data only the type and size are answered.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (const LONG error = injectedFailure("RegQueryValueExA")) return error;
  // The room in data is known only through size, so a buffer without it is refused.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    winsys::reg::Value value;
    if (const LONG error = winsys::reg::queryValue(key, nullptr, valueName(name), value)) return error;
    // Set before the copy, so the type is known even if the buffer is too small: for 10 stored
    // bytes and *size 4 the caller gets the type, *size 10 and ERROR_MORE_DATA, with data
    // untouched.
    if (type) *type = value.type;
    return winsys::reg::copyData(value.data.data(), value.data.size(), data, size);
  });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (const LONG error = injectedFailure("RegSetValueExA")) return error;
  // Null data is accepted only together with size 0.
  if (!data && size) return ERROR_NOACCESS;
  // The bytes are passed on as given; a string without its terminating zero is completed only when
  // RegGetValueA reads it.
  return guarded([&] { return winsys::reg::setValue(key, valueName(name), type, data, size); });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  if (const LONG error = injectedFailure("RegDeleteValueA")) return error;
  return guarded([&] { return winsys::reg::deleteValue(key, valueName(name)); });
}

LONG RegGetValueA(HKEY key, LPCSTR subKey, LPCSTR name, DWORD flags, LPDWORD type, LPVOID data, LPDWORD size) {
  if (const LONG error = injectedFailure("RegGetValueA")) return error;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  // Keeps only the type bits; flags such as RRF_ZEROONFAILURE must not count as a type filter.
  const DWORD filter = flags & RRF_RT_ANY;
  // Remembered because copyData overwrites *size with the size needed, even when the buffer is too
  // small. Zeroing a 4-byte buffer by the new value of 10 would write past its end.
  const DWORD capacity = size ? *size : 0;
  const LONG result = guarded([&]() -> LONG {
    // Tested inside the lambda rather than before it, so that this failure also reaches the
    // zeroing below.
    if (!filter) return ERROR_INVALID_PARAMETER;
    winsys::reg::Value value;
    if (const LONG error = winsys::reg::queryValue(key, subKey, valueName(name), value)) return error;
    if (const LONG error = checkTypeFilter(value, filter)) return error;
    // Done before the size is reported, so an added zero is counted: "abc" stored in 3 bytes is
    // answered as 4.
    terminateStrings(value);
    if (type) *type = value.type;
    return winsys::reg::copyData(value.data.data(), value.data.size(), static_cast<LPBYTE>(data), size);
  });
  // Covers failures from the lambda above; the two early returns leave the buffer as it was.
  if (result != ERROR_SUCCESS && (flags & RRF_ZEROONFAILURE) && data) std::memset(data, 0, capacity);
  return result;
}

// Callers count index up from 0 until an error ends the enumeration. They must set *nameLength
// again before each call, because success replaces the buffer size with the length of the name.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classLength, void* lastWriteTime) {
  if (const LONG error = injectedFailure("RegEnumKeyExA")) return error;
  if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    std::string found;
    if (const LONG error = winsys::reg::subKeyAt(key, index, found)) return error;
    // A name of 5 characters needs *nameLength to be at least 6 and comes back with 5. If it does
    // not fit, the class and write time are left untouched.
    if (const LONG error = winsys::reg::copyName(found, name, nameLength)) return error;
    winsys::reg::clearWriteTime(lastWriteTime);
    return winsys::reg::copyEmptyClass(keyClass, classLength);
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataLength) {
  if (const LONG error = injectedFailure("RegEnumValueA")) return error;
  if (!name || !nameLength || reserved || (data && !dataLength)) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    winsys::reg::Value value;
    if (const LONG error = winsys::reg::valueAt(key, index, value)) return error;
    // The name comes first: if it does not fit, neither the type nor the data size is answered. If
    // only the data does not fit, the name and type are already delivered and *dataLength holds
    // the size needed.
    if (const LONG error = winsys::reg::copyName(value.name, name, nameLength)) return error;
    if (type) *type = value.type;
    return winsys::reg::copyData(value.data.data(), value.data.size(), data, dataLength);
  });
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptor, void* lastWriteTime) {
  if (const LONG error = injectedFailure("RegQueryInfoKeyA")) return error;
  if (reserved) return ERROR_INVALID_PARAMETER;
  return guarded([&] {
    winsys::reg::KeyInfo info;
    if (const LONG error = winsys::reg::keyInfo(key, info)) return error;
    // A class buffer needs room for the terminating zero. With *classLength 0 the call ends here
    // with ERROR_MORE_DATA, and the counts below stay unwritten.
    if (const LONG error = winsys::reg::copyEmptyClass(keyClass, classLength)) return error;
    // Pairs each optional output with its answer and skips the null ones. The first pair is
    // spelled out because it fixes the element type for the bare braces after it. The class and
    // security descriptor lengths are 0.
    for (auto [out, answer] : {std::pair{subKeys, info.subKeys}, {maxSubKeyLength, info.maxSubKeyLength},
                               {maxClassLength, DWORD{0}}, {values, info.values},
                               {maxValueNameLength, info.maxValueNameLength}, {maxValueLength, info.maxValueLength},
                               {securityDescriptor, DWORD{0}}})
      if (out) *out = answer;
    winsys::reg::clearWriteTime(lastWriteTime);
    // Without a declared return type the lambda needs the same type in every return, hence the
    // cast to the LONG of the returns above.
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}
