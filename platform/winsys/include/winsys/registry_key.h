/*
 * Owns one open registry handle and closes it on destruction. A caller fills an empty object
 * through the static open or create, checks the returned error number, then reads or writes
 * strings through it. Moving hands the handle over and leaves the source empty, so it is closed
 * once.
 */
#pragma once
// An open registry key that closes itself, with the string reads and writes its users need.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "winsys/registry.h"

namespace winsys {

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }

  static LONG open(HKEY parent, const std::string& path, RegistryKey& key, REGSAM access = KEY_READ) {
    // Closing first keeps a reused object from leaking its old handle; that key is lost even if
    // opening fails. The parent must therefore not be this object's own handle.
    key.close();
    return RegOpenKeyExA(parent, path.c_str(), 0, access, &key.key_);
  }
  static LONG create(HKEY parent, const std::string& path, RegistryKey& key) {
    key.close();
    return RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &key.key_, nullptr);
  }

  HKEY get() const { return key_; }

  // A string value (name empty: the default value); nothing when it is missing or not a string.
  std::optional<std::string> readString(const std::string& name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::string value(size, '\0');
    if (size > 0 &&
        RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
            ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The stored terminator is counted in size, so "ab" arrives as 3 bytes and is trimmed to 2;
    // zeros inside the text stay.
    value.resize(std::min<size_t>(size, value.size()));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
  }

  LONG writeString(const std::string& name, const std::string& value) const {
    // The extra byte stores the terminating zero.
    return RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  }

 private:
  void close() {
    if (key_) RegCloseKey(std::exchange(key_, nullptr));
  }
  HKEY key_ = nullptr;
};

}  // namespace winsys
