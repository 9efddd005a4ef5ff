/*
 * Turns a class id or a ProgID into a live object by way of the registry. CoCreateInstance asks
 * CoGetClassObject for a class factory; that reads the class's InprocServer32 path and hands it to
 * the module table, which loads the module and calls its DllGetClassObject. Once the pointers
 * themselves are checked, results are cleared before any step that can fail, so a failed call
 * leaves null or CLSID_NULL behind.
 */
#include "com/activation.h"

#include "com/bstr.h"
#include "com/init.h"
#include "module_table.h"
#include "registry_key.h"

namespace {

// The registered path of the class's in-process server, or nothing.
std::optional<std::string> serverPath(REFCLSID clsid) {
  com::RegistryKey key;
  if (com::RegistryKey::open(HKEY_CLASSES_ROOT, "CLSID\\" + com::toString(clsid) + "\\InprocServer32", key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> path = key.readString("");
  if (!path || path->empty()) return std::nullopt;
  return path;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!com::isInitialized()) return CO_E_NOTINITIALIZED;
  // A context without the in-process bit gets the same answer as an unregistered class; further
  // bits next to it are ignored.
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::optional<std::string> path = serverPath(clsid);
  if (!path) return REGDB_E_CLASSNOTREG;
  return com::ModuleTable::instance().getClassObject(*path, clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  com::ComPtr<IClassFactory> factory;
  if (HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.outVoid()); FAILED(hr)) {
    return hr;
  }
  if (!factory) return E_UNEXPECTED;
  HRESULT hr = factory->CreateInstance(outer, iid, object);
  // The server may have written to the slot before it failed, so it is cleared again.
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = CLSID_NULL;
  const std::string name = com::toUtf8(progId);
  // The name becomes part of a key path, where a backslash would step into a deeper key.
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  com::RegistryKey key;
  if (com::RegistryKey::open(HKEY_CLASSES_ROOT, name + "\\CLSID", key) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  std::optional<std::string> text = key.readString("");
  std::optional<GUID> guid = text ? com::parseGuid(*text) : std::nullopt;
  if (!guid) return CO_E_CLASSSTRING;
  *clsid = *guid;
  return NOERROR;
}

void CoFreeUnusedLibraries() { com::ModuleTable::instance().unloadUnused(); }

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }
