#pragma once
// Reads the registry list: every access opens "SOFTWARE\<a>\<b>" under a root read-only and closes it
// again.
#include <string>

#include "winsys/registry.h"
#include "winsys/types.h"

class CRegOperation {
public:
  virtual ~CRegOperation() = default;

  // The value's first 4 bytes as a number; defaultValue when the key or the value cannot be read.
  DWORD GetDword(HKEY root, const std::string& a, const std::string& b, const std::string& valueName,
                 DWORD defaultValue);
  // The name of subkey number index: 0 and the name, or the registry error (ERROR_NO_MORE_ITEMS past
  // the last one).
  DWORD EnumSubKey(HKEY root, DWORD index, const std::string& a, const std::string& b, std::string& name);
  // The value as a string up to its first zero; defaultValue when the key or the value cannot be read.
  std::string GetString(HKEY root, const std::string& a, const std::string& b, const std::string& valueName,
                        const std::string& defaultValue);

  // Largest value GetString reads; the list holds short texts.
  static constexpr DWORD kMaxStringBytes = 64 * 1024;
};
