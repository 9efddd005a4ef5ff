/*
 * Looks the product up in the machine-wide uninstall list. listUninstallEntries walks the subkeys,
 * and both queries search its result for the product name, so they agree on what counts as a
 * match. findCompanionAppPath then opens the matching subkey and reads its folder value. Registry
 * failures come out as empty results rather than as errors.
 */
#include "companionregistry.h"

#include <algorithm>
#include <string>

#include "winsys/registry_key.h"

namespace companion {

namespace {
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kAppPathValue[] = "Inno Setup: App Path";
const QString kProductName = QStringLiteral("Dravelin QM-R5");
// KEY_WOW64_64KEY selects the 64-bit view, so a 32-bit process is not redirected to its own list.
constexpr REGSAM kAccess = KEY_READ | KEY_WOW64_64KEY;
}  // namespace

QStringList listUninstallEntries() {
  winsys::RegistryKey key;
  if (winsys::RegistryKey::open(HKEY_LOCAL_MACHINE, kUninstallKey, key, kAccess) != ERROR_SUCCESS) return {};
  DWORD longest = 0;
  RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
  // The reported length leaves out the terminating null, hence the + 1. If the query fails,
  // longest stays 0 and the buffer still gets 256 bytes.
  std::string name(std::max<DWORD>(longest, 255) + 1, '\0');
  QStringList names;
  for (DWORD index = 0;;) {
    // The call overwrites length with the name's length, so it is set back to the full buffer size
    // each round.
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result = RegEnumKeyExA(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA && name.size() < 65536) {  // the list grew a longer name meanwhile
      name.resize(name.size() * 2);
      // index stays put, so the same entry is asked for again with the larger buffer, such as 512
      // bytes after 256.
      continue;
    }
    if (result != ERROR_SUCCESS) break;
    names.append(QString::fromUtf8(name.data(), static_cast<int>(length)));
    ++index;
  }
  return names;
}

bool isCompanionInstalled() {
  for (const QString& name : listUninstallEntries()) {
    if (name.contains(kProductName, Qt::CaseSensitive)) return true;
  }
  return false;
}

QString findCompanionAppPath() {
  // Without a matching entry the uninstall key itself is asked, which holds no such value.
  std::string path = kUninstallKey;
  for (const QString& name : listUninstallEntries()) {
    if (name.contains(kProductName, Qt::CaseSensitive)) {
      path += "\\" + name.toStdString();
      break;
    }
  }
  winsys::RegistryKey key;
  if (winsys::RegistryKey::open(HKEY_LOCAL_MACHINE, path, key, kAccess) != ERROR_SUCCESS) return QString();
  return QString::fromStdString(key.readString(kAppPathValue).value_or(std::string()));
}

}  // namespace companion
