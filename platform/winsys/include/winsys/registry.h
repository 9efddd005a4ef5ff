#pragma once
// The registry: one SQLite database per user with the hives HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE
// and HKEY_CLASSES_ROOT. Key and value names are case-insensitive and case-preserving; subkeys
// enumerate in sorted order, values in insertion order. Many processes may read and write at once.
//
// Names fold ASCII letters only; other UTF-8 bytes compare as they are. A subkey path uses '\' between
// names; a leading and trailing separators are tolerated, an empty name inside is ERROR_INVALID_PARAMETER.
// An opened key is a token of the process's handle table; it fails with ERROR_KEY_DELETED once its key
// is deleted (by any process) or the database has moved.
//
// The database is $ZAMO_REGISTRY when set, else $XDG_DATA_HOME/zamo/registry.db, else
// ~/.local/share/zamo/registry.db, read anew on every call; folders are made 0700, the file 0600.
// Results are Windows error numbers (ERROR_SUCCESS, ...); ERROR_CANTOPEN or ERROR_REGISTRY_CORRUPT
// when the database cannot be used. A database the user may not write (the file, or its folder) is
// opened read-only: reads work, writes give ERROR_ACCESS_DENIED. No function lets an exception out:
// memory running short gives ERROR_NOT_ENOUGH_MEMORY.
#include <string>

#include "winsys/errors.h"
#include "winsys/types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;  // registry views: one view here, the flags are accepted
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Keys lie at most 512 levels below their hive: a deeper one is not created (ERROR_INVALID_PARAMETER).
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES attributes, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some; an empty subKey: key itself).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Deletes a key with all its subkeys and values (subKey null or empty: the contents of key itself).
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

// data null: only type and size are answered. A buffer too small gives ERROR_MORE_DATA with *size set
// to what is needed. Strings are stored with their terminating zero.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Reads a value of a subkey (null or empty: key itself). flags must allow the value's type through
// RRF_RT_* (else ERROR_UNSUPPORTED_TYPE; RRF_RT_ANY allows every type); strings come back with a terminating zero even when stored
// without one. REG_EXPAND_SZ is returned as stored (not expanded); RRF_ZEROONFAILURE zeroes the
// buffer when the call fails.
constexpr DWORD RRF_RT_REG_NONE = 0x01;
constexpr DWORD RRF_RT_REG_SZ = 0x02;
constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x04;
constexpr DWORD RRF_RT_REG_BINARY = 0x08;
constexpr DWORD RRF_RT_REG_DWORD = 0x10;
constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x20;
constexpr DWORD RRF_RT_REG_QWORD = 0x40;
constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;  // a binary value must be 4 bytes
constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;  // a binary value must be 8 bytes
constexpr DWORD RRF_RT_ANY = 0xFFFF;
constexpr DWORD RRF_NOEXPAND = 0x10000000;
constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;
LONG RegGetValueA(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD flags, LPDWORD type, LPVOID data, LPDWORD size);

// Enumeration: ERROR_NO_MORE_ITEMS past the end; ERROR_MORE_DATA when a name or data buffer is too
// small (sizes count characters without the terminating zero, as on Windows). A stored subkey name that
// no call could have made (empty, or holding '\' or a zero byte: damage) is neither listed nor counted.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classLength, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataLength);
// Counts and maxima of a key (lengths in characters without the terminating zero, data in bytes).
// Keys carry no class, security descriptor or write time here: those answers are empty or zero.
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptor, void* lastWriteTime);

// Wide forms over the same store: names and string data are UTF-16 here and UTF-8 in the store.
// Sizes of data are in bytes; name lengths in UTF-16 units.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, void* lastWriteTime);

namespace winsys {
// The database file in use.
std::string registryPath();

// Test hook: makes the next `count` registry calls whose operation matches (e.g. "RegSetValueExA",
// "RegCreateKeyExA", "*" for any) fail with `error`. count 0 clears the hook. RegCreateKeyA counts as
// RegCreateKeyExA, as it calls it.
void injectRegistryFailure(const std::string& operation, LONG error, int count);
}  // namespace winsys
