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

  // Loads the module at path (once) and answers its DllGetClassObject.
  HRESULT classObjectEntry(const std::string& path, DllGetClassObjectFunction& entry);
  // Unloads every module whose DllCanUnloadNow answers S_OK.
  void unloadUnused();

 private:
  struct Module;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Module>> modules_;
};

// An absolute path that names a regular file (after following links).
bool isLoadablePath(const std::string& path);

}  // namespace com
