/*
 * Reads and writes typed registry values and, on top of that, finds the data folder. The readers
 * check the stored type and change the caller's variable only when they return ERROR_SUCCESS. The
 * folder search tries a registered path first and falls back to one under the common application
 * data folder when that lookup yields an empty string.
 */
#include "wox/registryutil.h"

#include <vector>

#include "winsys/folders.h"
#include "wox/fileutil.h"

namespace wox {
namespace {

// Closes an opened key when it goes.
class OpenKey {
public:
  OpenKey(HKEY parent, const char* path) { opened_ = RegOpenKeyExA(parent, path, 0, KEY_READ, &key_) == ERROR_SUCCESS; }
  ~OpenKey() {
    if (opened_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  explicit operator bool() const { return opened_; }
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
  bool opened_ = false;
};

std::string registeredDataFolder() {
  const OpenKey host(HKEY_LOCAL_MACHINE, "Software\\Korvane Software Engineering\\Dravelin Software");
  std::string version;
  if (!host || readRegistryString(host.get(), "CurrentVersion", version) != ERROR_SUCCESS || version.empty())
    return {};
  // The version text is itself the name of a subkey: a CurrentVersion of "4.0" leads to the subkey
  // "4.0" below the host key.
  const OpenKey installed(host.get(), version.c_str());
  std::string folder;
  if (!installed || readRegistryString(installed.get(), "AppDataFolder", folder) != ERROR_SUCCESS) return {};
  // Only an absolute path to an existing folder counts; anything else gives an empty string, which
  // sends getHostDataFolder to its fallback.
  return !folder.empty() && folder[0] == '/' && isDirectory(folder) ? folder : std::string();
}

}  // namespace

LONG readRegistryDword(HKEY key, const char* name, DWORD* out) {
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  // The value holds more than four bytes, so it is reported like a wrong type.
  if (result == ERROR_MORE_DATA) return E_FAIL;
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_DWORD || size != sizeof value) return E_FAIL;
  // A null out lets a caller test for a valid number without taking it.
  if (out) *out = value;
  return ERROR_SUCCESS;
}

LONG readRegistryString(HKEY key, const char* name, std::string& out) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return E_FAIL;
  // The extra zero byte ends the text even if the value was stored without a terminator.
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
  result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  if (result != ERROR_SUCCESS) return result;
  out.assign(buffer.data());
  return ERROR_SUCCESS;
}

LONG writeRegistryString(HKEY key, const char* name, const std::string& text) {
  // The size counts the terminating null: "abc" is stored as 4 bytes.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

LONG writeRegistryDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::string getHostDataFolder() {
  const std::string registered = registeredDataFolder();
  if (!registered.empty()) return registered;
  char common[260];
  if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, common) != S_OK)
    return {};
  const std::string folder = std::string(common) + "/Korvane Software Engineering/Dravelin";
  if (!isDirectory(folder)) makeDirectories(folder);
  return folder;
}

}  // namespace wox
