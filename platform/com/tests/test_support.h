#pragma once
// Helpers of the object-model tests: the test server module loaded directly and registry writes; the
// helpers shared with other modules' tests come from com_testing.h.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "com/activation.h"
#include "com_testing.h"
#include "registry_key.h"
#include "test_env.h"
#include "test_server.h"

namespace comtest {

inline std::string serverPath() { return testenv::libPath("ComTestServer.so"); }

// The test server loaded by dlopen, for calling its registration entries in this process.
class DirectModule {
 public:
  explicit DirectModule(const std::string& path = serverPath()) : handle_(dlopen(path.c_str(), RTLD_NOW)) {}
  DirectModule(const DirectModule&) = delete;
  DirectModule& operator=(const DirectModule&) = delete;
  ~DirectModule() {
    if (handle_) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  HRESULT registerServer() const { return entry("DllRegisterServer"); }
  HRESULT unregisterServer() const { return entry("DllUnregisterServer"); }

 private:
  HRESULT entry(const char* name) const {
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle_, name));
    return function ? function() : E_UNEXPECTED;
  }
  void* handle_;
};

// Registers the test server through its own entry point and unloads it again.
inline HRESULT registerTestServer() { return DirectModule().registerServer(); }

// Writes a string value under HKEY_CLASSES_ROOT, creating the key.
inline void writeClassesValue(const std::string& path, const std::string& name, const std::string& value) {
  com::RegistryKey key;
  ASSERT_EQ(com::RegistryKey::create(HKEY_CLASSES_ROOT, path, key), ERROR_SUCCESS);
  ASSERT_EQ(key.writeString(name, value), ERROR_SUCCESS);
}

// Whether the module at path is loaded in this process.
inline bool isLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace comtest
