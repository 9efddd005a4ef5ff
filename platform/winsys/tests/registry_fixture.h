/*
 * Wraps the registry calls so that tests can create, open, write, read and list keys in one line
 * each, and points every fixture-based test at its own database file. The open and create helpers
 * put their handle into a Key, which closes it later; the other helpers borrow a raw handle and
 * leave it open. Writers return the registry's result code, while readers turn a failure into
 * nullopt or a shorter list.
 */
#pragma once
// Small helpers for the registry tests: an owned key handle and typed value access.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scoped_env.h"
#include "test_env.h"
#include "winsys/registry.h"

namespace regtest {

// Owns an opened key; closes it when it goes.
class Key {
public:
  Key() = default;
  explicit Key(HKEY handle) : handle_(handle) {}
  ~Key() { reset(); }
  // A copy would close the same handle a second time.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return handle_; }
  // Closes the held handle before lending its address, so a Key can be reused for call after call
  // without leaking. The parent handle of such a call must therefore not be the one held by the
  // same Key.
  PHKEY out() {
    reset();
    return &handle_;
  }
  // The caller takes over closing the handle; the destructor then finds null and does nothing.
  HKEY release() {
    HKEY handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset() {
    if (handle_) RegCloseKey(handle_);
    handle_ = nullptr;
  }

private:
  HKEY handle_ = nullptr;
};

inline LONG create(HKEY parent, const char* path, Key& key, DWORD* disposition = nullptr,
                   REGSAM access = KEY_ALL_ACCESS) {
  return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.out(), disposition);
}

inline LONG open(HKEY parent, const char* path, Key& key, REGSAM access = KEY_ALL_ACCESS) {
  return RegOpenKeyExA(parent, path, 0, access, key.out());
}

inline LONG setString(HKEY key, const char* name, const std::string& text) {
  // The terminating zero is stored too: "walk" takes 5 bytes.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

inline LONG setDword(HKEY key, const char* name, DWORD number) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// The value's bytes, or nullopt when it cannot be read.
inline std::optional<std::vector<BYTE>> bytes(HKEY key, const char* name, DWORD* type = nullptr) {
  // The first query passes no buffer and only learns the size; the second fetches the data, and
  // the vector is then cut to the size it reported.
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::vector<BYTE> data(size);
  if (RegQueryValueExA(key, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  return data;
}

// Gives nullopt for an unreadable value and for one of zero bytes, which has no terminator to
// drop. The type is not checked.
inline std::optional<std::string> string(HKEY key, const char* name) {
  const auto data = bytes(key, name);
  if (!data || data->empty()) return std::nullopt;
  return std::string(data->begin(), data->end() - 1);  // without the stored terminating zero
}

inline std::vector<std::string> subKeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD index = 0;; ++index) {
    // Holds the buffer size going in and the name's length coming out, so it is set again for each
    // entry.
    DWORD length = sizeof name;
    // Any failure ends the list, not just the end of the entries.
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

inline std::vector<std::string> valueNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

using testenv::ScopedEnv;

// Gives each test a database of its own, so that a program also passes run whole.
class PerTestDatabase : public ::testing::Test {
protected:
  PerTestDatabase()
      : path_(testenv::testDirectory() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
              ".db"),
        registry_("ZAMO_REGISTRY", path_.c_str()) {}

  const std::string& path() const { return path_; }

private:
  // Must stay declared before registry_, whose initializer uses this string; members are
  // initialized in declaration order.
  std::string path_;
  ScopedEnv registry_;
};

}  // namespace regtest
