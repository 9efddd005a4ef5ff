#pragma once
// Building blocks of an in-process server module: its lock count, its class objects and its own path.
// A module (built with com_add_server_module) keeps one ModuleCounter and one ClassFactory per class as
// globals and exports, extern "C": DllGetClassObject (getClassObject over its factories), DllCanUnloadNow
// (the counter's answer), DllRegisterServer (registerServer with modulePath of one of its own functions)
// and DllUnregisterServer (unregisterServer). Objects derive from DispatchObject (dispatch_table.h).
#include <atomic>
#include <initializer_list>
#include <new>
#include <string>

#include "com/unknown.h"

namespace com {

// Live objects, class-object references and server locks of one module: the module may be unloaded
// while the count is 0. Each module owns one.
class ModuleCounter {
 public:
  void lock() { ++count_; }
  void unlock() { --count_; }
  long count() const { return count_; }
  // DllCanUnloadNow's answer.
  HRESULT canUnloadNow() const { return count_ == 0 ? S_OK : S_FALSE; }

 private:
  std::atomic<long> count_{0};
};

// A class object with static lifetime: its references only hold the module.
class ClassFactoryBase : public IClassFactory {
 public:
  ClassFactoryBase(const CLSID& clsid, ModuleCounter& module) : clsid_(clsid), module_(module) {}
  ClassFactoryBase(const ClassFactoryBase&) = delete;
  ClassFactoryBase& operator=(const ClassFactoryBase&) = delete;

  const CLSID& clsid() const { return clsid_; }
  ModuleCounter& module() const { return module_; }

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // No aggregation; a new object for every call.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 protected:
  ~ClassFactoryBase() = default;
  // A new object holding one reference, or null when it cannot be made.
  virtual IUnknown* createObject() = 0;

 private:
  CLSID clsid_;
  ModuleCounter& module_;
};

// Makes T objects; T is constructed from the module's counter and starts with one reference.
template <class T>
class ClassFactory final : public ClassFactoryBase {
 public:
  using ClassFactoryBase::ClassFactoryBase;

 protected:
  IUnknown* createObject() override { return new (std::nothrow) T(module()); }
};

// DllGetClassObject over the module's class objects; CLASS_E_CLASSNOTAVAILABLE for other classes.
HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** object, std::initializer_list<ClassFactoryBase*> factories);

// The absolute path of the module that holds address (GetModuleFileNameA); empty when it cannot be told.
std::string modulePath(const void* address);

}  // namespace com
