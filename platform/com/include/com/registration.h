#pragma once
// Registering an in-process server's classes, ProgIDs and type library under HKEY_CLASSES_ROOT.
//
// A class:        CLSID\{class id}                     (default) type name
//                   InprocServer32                     (default) module path, ThreadingModel
//                   ProgID, Control, Insertable, MiscStatus (default "0") with MiscStatus\1 (the status for
//                   the content aspect, decimal), ToolboxBitmap32 ("module path, resource id"), TypeLib,
//                   Version                            as far as the class asks for them
//                 <ProgID>                             (default) type name; CLSID, Insertable
// A type library: TypeLib\{library id}\<major.minor>   (default) name; FLAGS "0", HELPDIR
//                   <locale, hexadecimal>\linux64      (default) module path
//                 Interface\{interface id}             (default) name; ProxyStubClsid32, TypeLib (Version)
// Registering replaces an older entry of the class or ProgID whole. Unregistering removes only what
// belongs to this server (a ProgID or interface now registered for another class or library stays);
// what is not registered counts as removed.
#include <optional>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/guid.h"

namespace com {

constexpr char kTypeLibPlatformKey[] = "linux64";

struct TypeLibInfo {
  struct Interface {
    IID iid;
    std::string name;
  };
  GUID libid;
  WORD major;
  WORD minor;
  LCID locale;
  std::string name;
  std::vector<Interface> interfaces;  // the dispatch interfaces it describes
};

struct ClassInfo {
  CLSID clsid;
  std::string typeName;
  std::string progId;  // none when empty
  std::string threadingModel = "Apartment";
  bool control = false;     // offered to containers as a control
  bool insertable = false;  // offered in insert-object lists
  std::optional<DWORD> miscStatus;
  int toolboxBitmap = 0;      // resource id of the toolbox picture; 0: none
  std::optional<GUID> typeLib;  // with the library's version
  std::string version;
};

// Results: S_OK; TYPE_E_REGISTRYACCESS (type library) or REGDB_E_WRITEREGDB (class) when the registry
// refuses a change.
HRESULT registerTypeLib(const TypeLibInfo& library, const std::string& modulePath);
HRESULT unregisterTypeLib(const TypeLibInfo& library);
HRESULT registerClass(const ClassInfo& info, const std::string& modulePath);
HRESULT unregisterClass(const ClassInfo& info);

// Self-registration of a server module: the type library (if any) first, then every class.
// S_OK, SELFREG_E_TYPELIB (nothing of the classes touched) or SELFREG_E_CLASS.
// Registering a type library only creates keys and sets values, while registering a class first
// looks for an older entry to replace: a refused RegOpenKeyExA therefore fails the classes alone.
HRESULT registerServer(const std::string& modulePath, const TypeLibInfo* library, const std::vector<ClassInfo>& classes);
HRESULT unregisterServer(const TypeLibInfo* library, const std::vector<ClassInfo>& classes);

}  // namespace com

// The registered path of a type library for a locale: the locale itself, then its primary language,
// then the neutral locale 0. TYPE_E_LIBNOTREGISTERED when none is registered.
HRESULT QueryPathOfRegTypeLib(REFGUID libid, USHORT major, USHORT minor, LCID locale, BSTR* path);
