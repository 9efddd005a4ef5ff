#pragma once
// The registry operations behind the narrow and wide entry points: names are UTF-8 here, results are
// Windows error numbers, and no caller buffer is touched.
#include <exception>
#include <new>
#include <string>

#include "registry_store.h"
#include "winsys/registry.h"

namespace winsys::reg {

// subKey may be null in all of these (the key itself).
LONG createKey(HKEY parent, const char* subKey, REGSAM access, HKEY& result, DWORD& disposition);
LONG openKey(HKEY parent, const char* subKey, REGSAM access, HKEY& result);
LONG deleteKey(HKEY parent, const char* subKey);
LONG deleteTree(HKEY parent, const char* subKey);

LONG queryValue(HKEY key, const char* subKey, const std::string& name, Value& value);
LONG setValue(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size);
LONG deleteValue(HKEY key, const std::string& name);

LONG subKeyAt(HKEY key, DWORD index, std::string& name);
LONG valueAt(HKEY key, DWORD index, Value& value);
LONG keyInfo(HKEY key, KeyInfo& info);

// The failure a test asked for through injectRegistryFailure, else ERROR_SUCCESS.
LONG injectedFailure(const char* operation);

// Runs the body of an entry point: no exception leaves a registry function (callers close keys in
// destructors). An allocation failure is ERROR_NOT_ENOUGH_MEMORY.
template <class Body>
LONG guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::exception&) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace winsys::reg
