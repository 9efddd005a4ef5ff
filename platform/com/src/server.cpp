/*
 * Supplies the class factory half of an in-process server. getClassObject picks a factory by class
 * id and returns a referenced interface, through which CreateInstance makes objects. References to
 * a factory and server locks both end up as locks on its module.
 */
#include "com/server.h"

#include <limits.h>

#include "winsys/module.h"

namespace com {

HRESULT ClassFactoryBase::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *object = static_cast<IClassFactory*>(this);
  return S_OK;
}

ULONG ClassFactoryBase::AddRef() {
  // The factory keeps no count of its own and is not deleted by Release, so the returned 2 and 1
  // are fixed values.
  module_.lock();
  return 2;
}

ULONG ClassFactoryBase::Release() {
  module_.unlock();
  return 1;
}

HRESULT ClassFactoryBase::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* created = nullptr;
  // An exception must not cross the interface boundary, so it becomes an error code.
  try {
    created = createObject();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (!created) return E_OUTOFMEMORY;
  HRESULT hr = created->QueryInterface(iid, object);
  // Drops the creation reference; if the query failed, nobody else holds one.
  created->Release();
  return hr;
}

HRESULT ClassFactoryBase::LockServer(BOOL lock) {
  if (lock) {
    module_.lock();
  } else {
    module_.unlock();
  }
  return S_OK;
}

HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** object, std::initializer_list<ClassFactoryBase*> factories) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (ClassFactoryBase* factory : factories) {
    if (factory->clsid() == clsid) return factory->QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

std::string modulePath(const void* address) {
  char buffer[PATH_MAX];
  const DWORD length = GetModuleFileNameA(winsys::moduleOf(address), buffer, sizeof buffer);
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

}  // namespace com
