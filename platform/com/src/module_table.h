#pragma once
// The server modules loaded into this process, by path.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "com/activation.h"

namespace com {

class ModuleTable {
 public:
  static ModuleTable& instance();

  // Loads the module at path (once) and asks its DllGetClassObject. The table stays locked meanwhile, so
  // the module cannot be unloaded before the class object it hands out holds it.
  HRESULT getClassObject(const std::string& path, REFCLSID clsid, REFIID iid, void** object);
  // Unloads every module whose DllCanUnloadNow answers S_OK.
  void unloadUnused();

 private:
  struct Module;
  std::recursive_mutex mutex_;  // a server may create objects of other servers while it is asked
  std::map<std::string, std::unique_ptr<Module>> modules_;
};

// An absolute path that names a regular file (after following links).
bool isLoadablePath(const std::string& path);

}  // namespace com
