/*
 * Writes and removes the HKEY_CLASSES_ROOT entries by which classes, type libraries and their
 * interfaces are found. registerServer and unregisterServer handle the library first and then each
 * class, stopping at the first failure. The inner functions pass registry error codes upwards, and
 * the public ones reduce them to one HRESULT per kind of entry. Removal checks that interface and
 * ProgID keys still point to the item being removed, so entries taken over by another server
 * survive. QueryPathOfRegTypeLib reads back the module path that registration stored.
 */
#include "com/registration.h"

#include <cstdio>

#include "registry_key.h"

namespace com {

namespace {

// The proxy class of dispatch interfaces, by which they are marked as automation interfaces.
constexpr char kDispatchProxy[] = "{00020420-0000-0000-C000-000000000046}";

// Lower-case hexadecimal without prefix or padding, used for versions and locales alike: 1033
// becomes "409".
std::string hexNumber(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// Both halves are hexadecimal, so version 1.10 is stored under "1.a". Writing, removal and lookup
// all go through here and so agree on the key name.
std::string versionText(WORD major, WORD minor) { return hexNumber(major) + "." + hexNumber(minor); }

std::string classKeyPath(const CLSID& clsid) { return "CLSID\\" + toString(clsid); }
std::string typeLibKeyPath(const GUID& libid) { return "TypeLib\\" + toString(libid); }
std::string interfaceKeyPath(const IID& iid) { return "Interface\\" + toString(iid); }

// Writes a string value into HKEY_CLASSES_ROOT\path, creating the key.
LONG writeValue(const std::string& path, const std::string& name, const std::string& value) {
  RegistryKey key;
  if (LONG error = RegistryKey::create(HKEY_CLASSES_ROOT, path, key); error != ERROR_SUCCESS) return error;
  return key.writeString(name, value);
}

std::optional<std::string> readValue(const std::string& path, const std::string& name) {
  RegistryKey key;
  if (RegistryKey::open(HKEY_CLASSES_ROOT, path, key) != ERROR_SUCCESS) return std::nullopt;
  return key.readString(name);
}

// Removes HKEY_CLASSES_ROOT\path with everything below it; a missing key is no error.
LONG removeTree(const std::string& path) {
  {
    // The key is opened only to learn whether it exists; the inner scope closes it before the tree
    // is deleted.
    RegistryKey key;
    LONG error = RegistryKey::open(HKEY_CLASSES_ROOT, path, key);
    if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
  }
  LONG error = RegDeleteTreeA(HKEY_CLASSES_ROOT, path.c_str());
  // The key may have disappeared since the check above, which is just as good.
  if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  return error;
}

// Runs registry steps in order until one fails; answers the first error.
template <class... Steps>
LONG inOrder(Steps&&... steps) {
  // The fold below runs from left to right, and once error is set the remaining steps are skipped
  // without being called.
  LONG error = ERROR_SUCCESS;
  ((error == ERROR_SUCCESS ? (void)(error = steps()) : (void)0), ...);
  return error;
}

LONG writeClass(const ClassInfo& info, const std::string& modulePath) {
  const std::string key = classKeyPath(info.clsid);
  const std::string guid = toString(info.clsid);
  // Old keys go first, so that optional subkeys of an earlier registration, such as Control or
  // Insertable, don't linger when the class no longer has them.
  if (LONG error = inOrder([&] { return removeTree(key); },
                           [&] { return info.progId.empty() ? ERROR_SUCCESS : removeTree(info.progId); },
                           [&] { return writeValue(key, "", info.typeName); },
                           [&] { return writeValue(key + "\\InprocServer32", "", modulePath); },
                           [&] { return writeValue(key + "\\InprocServer32", "ThreadingModel", info.threadingModel); });
      error != ERROR_SUCCESS) {
    return error;
  }
  std::vector<std::pair<std::string, std::string>> values;  // subkey, default value
  if (!info.progId.empty()) values.emplace_back("\\ProgID", info.progId);
  if (info.control) values.emplace_back("\\Control", "");
  if (info.insertable) values.emplace_back("\\Insertable", "");
  // Zero is a legal status, so the test is whether a value is present at all, not whether it is
  // non-zero.
  if (info.miscStatus) {
    values.emplace_back("\\MiscStatus", "0");
    values.emplace_back("\\MiscStatus\\1", std::to_string(*info.miscStatus));
  }
  // Zero stands for no bitmap. Otherwise the value is the module path and the number, as in
  // "/opt/a.so, 101".
  if (info.toolboxBitmap) values.emplace_back("\\ToolboxBitmap32", modulePath + ", " + std::to_string(info.toolboxBitmap));
  if (info.typeLib) values.emplace_back("\\TypeLib", toString(*info.typeLib));
  if (!info.version.empty()) values.emplace_back("\\Version", info.version);
  for (const auto& [subkey, value] : values) {
    if (LONG error = writeValue(key + subkey, "", value); error != ERROR_SUCCESS) return error;
  }
  // A class without a ProgID is complete here; the keys below lead from the ProgID back to the
  // class id.
  if (info.progId.empty()) return ERROR_SUCCESS;
  return inOrder([&] { return writeValue(info.progId, "", info.typeName); },
                 [&] { return writeValue(info.progId + "\\CLSID", "", guid); },
                 [&] { return info.insertable ? writeValue(info.progId + "\\Insertable", "", "") : ERROR_SUCCESS; });
}

LONG writeTypeLib(const TypeLibInfo& library, const std::string& modulePath) {
  const std::string key = typeLibKeyPath(library.libid) + "\\" + versionText(library.major, library.minor);
  // Keeps the trailing slash: "/opt/lib/a.so" gives "/opt/lib/". Without a slash, npos + 1 wraps
  // to 0 and the folder is empty.
  const std::string folder = modulePath.substr(0, modulePath.find_last_of('/') + 1);
  const std::string libid = toString(library.libid);
  if (LONG error = inOrder(
          [&] { return writeValue(key, "", library.name); }, [&] { return writeValue(key + "\\FLAGS", "", "0"); },
          [&] { return writeValue(key + "\\HELPDIR", "", folder); },
          [&] { return writeValue(key + "\\" + hexNumber(library.locale) + "\\" + kTypeLibPlatformKey, "", modulePath); });
      error != ERROR_SUCCESS) {
    return error;
  }
  // Each interface records the library's id and version, and removeTypeLib later uses that id to
  // recognise its own entries.
  for (const TypeLibInfo::Interface& entry : library.interfaces) {
    const std::string path = interfaceKeyPath(entry.iid);
    if (LONG error = inOrder([&] { return writeValue(path, "", entry.name); },
                             [&] { return writeValue(path + "\\ProxyStubClsid32", "", kDispatchProxy); },
                             [&] { return writeValue(path + "\\TypeLib", "", libid); },
                             [&] {
                               return writeValue(path + "\\TypeLib", "Version",
                                                 versionText(library.major, library.minor));
                             });
        error != ERROR_SUCCESS) {
      return error;
    }
  }
  return ERROR_SUCCESS;
}

// The value names a GUID equal to guid (texts of either case).
bool refersTo(const std::optional<std::string>& value, const GUID& guid) {
  if (!value) return false;
  // Comparing parsed GUIDs rather than texts makes letter case irrelevant; text that doesn't parse
  // counts as no match.
  std::optional<GUID> parsed = parseGuid(*value);
  return parsed && *parsed == guid;
}

bool hasSubkeys(const std::string& path) {
  RegistryKey key;
  if (RegistryKey::open(HKEY_CLASSES_ROOT, path, key) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return true;  // when in doubt, keep it
  }
  return subkeys > 0;
}

LONG removeTypeLib(const TypeLibInfo& library) {
  const std::string libraryKey = typeLibKeyPath(library.libid);
  for (const TypeLibInfo::Interface& entry : library.interfaces) {
    const std::string path = interfaceKeyPath(entry.iid);
    // The interface may be unregistered already or belong to another library by now, and is then
    // left as it is.
    if (!refersTo(readValue(path + "\\TypeLib", ""), library.libid)) continue;
    if (LONG error = removeTree(path); error != ERROR_SUCCESS) return error;
  }
  if (LONG error = removeTree(libraryKey + "\\" + versionText(library.major, library.minor)); error != ERROR_SUCCESS) {
    return error;
  }
  // Other versions of the library live beside the removed one, so the shared parent goes only when
  // no subkey is left.
  if (hasSubkeys(libraryKey)) return ERROR_SUCCESS;
  return removeTree(libraryKey);
}

LONG removeClass(const ClassInfo& info) {
  if (LONG error = removeTree(classKeyPath(info.clsid)); error != ERROR_SUCCESS) return error;
  // The ProgID may since have been claimed by another class; it is removed only while its CLSID
  // value still names this one.
  if (info.progId.empty() || !refersTo(readValue(info.progId + "\\CLSID", ""), info.clsid)) return ERROR_SUCCESS;
  return removeTree(info.progId);
}

}  // namespace

HRESULT registerTypeLib(const TypeLibInfo& library, const std::string& modulePath) {
  return writeTypeLib(library, modulePath) == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT unregisterTypeLib(const TypeLibInfo& library) {
  return removeTypeLib(library) == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT registerClass(const ClassInfo& info, const std::string& modulePath) {
  return writeClass(info, modulePath) == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT unregisterClass(const ClassInfo& info) {
  return removeClass(info) == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

// Entries written before a failure stay in place. Running it again is possible, since class keys
// are rebuilt and library values overwritten.
HRESULT registerServer(const std::string& modulePath, const TypeLibInfo* library, const std::vector<ClassInfo>& classes) {
  if (modulePath.empty()) return SELFREG_E_CLASS;
  if (library && FAILED(registerTypeLib(*library, modulePath))) return SELFREG_E_TYPELIB;
  for (const ClassInfo& info : classes) {
    if (FAILED(registerClass(info, modulePath))) return SELFREG_E_CLASS;
  }
  return S_OK;
}

// Keys that are already gone count as removed, so unregistering twice succeeds.
HRESULT unregisterServer(const TypeLibInfo* library, const std::vector<ClassInfo>& classes) {
  if (library && FAILED(unregisterTypeLib(*library))) return SELFREG_E_TYPELIB;
  for (const ClassInfo& info : classes) {
    if (FAILED(unregisterClass(info))) return SELFREG_E_CLASS;
  }
  return S_OK;
}

}  // namespace com

HRESULT QueryPathOfRegTypeLib(REFGUID libid, USHORT major, USHORT minor, LCID locale, BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  const std::string key = com::typeLibKeyPath(libid) + "\\" + com::versionText(major, minor) + "\\";
  // Tries the exact locale, then its primary language from the low ten bits, then the neutral
  // locale: 0x409 leads to "409", "9" and "0".
  for (LCID candidate : {locale, locale & 0x3FFu, LCID{0}}) {
    std::optional<std::string> value =
        com::readValue(key + com::hexNumber(candidate) + "\\" + com::kTypeLibPlatformKey, "");
    // An empty path counts as missing, and the search moves on to the next locale.
    if (value && !value->empty()) {
      *path = com::Bstr::fromUtf8(*value).release();
      return S_OK;
    }
  }
  return TYPE_E_LIBNOTREGISTERED;
}
