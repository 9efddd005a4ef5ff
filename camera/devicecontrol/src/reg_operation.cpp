/*
 * Reads values and subkey names from the registry key SOFTWARE, a, b below a given root. Each call
 * opens the key for reading through OpenKey, whose destructor closes it on every return path.
 * GetDword and GetString fall back to the caller's default when the key or value cannot be read,
 * while EnumSubKey returns the Windows error code, so a caller can raise the index until the
 * result is not 0.
 */
#include "reg_operation.h"

#include <vector>

namespace {

class OpenKey {
public:
  OpenKey(HKEY root, const std::string& a, const std::string& b) {
    const std::string path = "SOFTWARE\\" + a + "\\" + b;
    result_ = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key_);
  }
  ~OpenKey() {
    if (result_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  LONG result() const { return result_; }
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
  LONG result_;
};

}  // namespace

DWORD CRegOperation::GetDword(HKEY root, const std::string& a, const std::string& b, const std::string& valueName,
                              DWORD defaultValue) {
  OpenKey key(root, a, b);
  if (key.result() != ERROR_SUCCESS) return defaultValue;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return defaultValue;
  DWORD value = 0;
  // A value longer than four bytes does not fit this length, so the second query fails and the
  // default is returned. A shorter one fills the low bytes and leaves the others zero.
  DWORD length = size < sizeof value ? size : sizeof value;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &length) !=
      ERROR_SUCCESS)
    return defaultValue;
  return value;
}

DWORD CRegOperation::EnumSubKey(HKEY root, DWORD index, const std::string& a, const std::string& b,
                                std::string& name) {
  OpenKey key(root, a, b);
  if (key.result() != ERROR_SUCCESS) return static_cast<DWORD>(key.result());
  char buffer[256];
  DWORD length = sizeof buffer;
  const LONG result = RegEnumKeyExA(key.get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  name.assign(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
  return 0;
}

std::string CRegOperation::GetString(HKEY root, const std::string& a, const std::string& b,
                                     const std::string& valueName, const std::string& defaultValue) {
  OpenKey key(root, a, b);
  if (key.result() != ERROR_SUCCESS) return defaultValue;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size > kMaxStringBytes)
    return defaultValue;
  std::vector<char> buffer(size + 1, '\0');  // room for a terminator the value may lack
  // A value that has grown since the first query no longer fits and gives the default.
  DWORD length = size;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()),
                       &length) != ERROR_SUCCESS)
    return defaultValue;
  // Building from the pointer stops at the first zero, so stored terminators do not end up in the
  // string.
  return std::string(buffer.data());
}
