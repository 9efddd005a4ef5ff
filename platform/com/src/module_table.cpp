/*
 * Loads server modules on first use, keeps them in a map by path and closes them when they report
 * that they are idle. One recursive lock covers loading, the call into the module and unloading.
 */
#include "module_table.h"

#include <dlfcn.h>
#include <sys/stat.h>


namespace com {

// Owns the library handle: erasing the map entry, or leaving getClassObject early, closes it.
struct ModuleTable::Module {
  void* handle = nullptr;
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
  ~Module() {
    if (handle) dlclose(handle);
  }
};

ModuleTable& ModuleTable::instance() {
  // Never destroyed: objects of a module may outlive static destruction of this library.
  static ModuleTable* table = new ModuleTable;
  return *table;
}

bool isLoadablePath(const std::string& path) {
  struct stat info {};
  // The leading slash matters because dlopen searches the library directories for a name without
  // one.
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HRESULT ModuleTable::getClassObject(const std::string& path, REFCLSID clsid, REFIID iid, void** object) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = modules_.find(path);
  if (found == modules_.end()) {
    if (!isLoadablePath(path)) return CO_E_DLLNOTFOUND;
    auto module = std::make_unique<Module>();
    module->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle) return CO_E_DLLNOTFOUND;
    module->getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(module->handle, "DllGetClassObject"));
    module->canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(module->handle, "DllCanUnloadNow"));
    if (!module->getClassObject) return CO_E_ERRORINDLL;
    // Stored only once DllGetClassObject is found, so a module without it is closed again and
    // retried on the next request.
    found = modules_.emplace(path, std::move(module)).first;
  }
  const HRESULT hr = found->second->getClassObject(clsid, iid, object);
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

void ModuleTable::unloadUnused() {
  // Unloading stays under the lock as well: a load of the same path must not overlap the unloading.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto it = modules_.begin(); it != modules_.end();) {
    const Module& module = *it->second;
    // A module that doesn't export DllCanUnloadNow stays loaded.
    if (module.canUnloadNow && module.canUnloadNow() == S_OK) {
      it = modules_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace com
