#pragma once
// Reference counting and interface look-up shared by every ink object. Each live object holds the
// module, so that the module stays loaded while any of its objects is in use.
#include <atomic>

#include "com/server.h"
#include "ink/ink_objects.h"

namespace ink {

com::ModuleCounter& inkModule();

template <class Interface>
class InkObject : public Interface {
 public:
  explicit InkObject(const IID& iid) : iid_(iid) { inkModule().lock(); }
  InkObject(const InkObject&) = delete;
  InkObject& operator=(const InkObject&) = delete;
  virtual ~InkObject() { inkModule().unlock(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == iid_) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Hands this object out through an out parameter with a new reference.
  HRESULT handOut(Interface** out) {
    AddRef();
    *out = this;
    return S_OK;
  }

 private:
  const IID iid_;
  std::atomic<ULONG> references_{1};
};

// Makes a new object of T (one reference) and hands it out; E_OUTOFMEMORY when it cannot be made.
template <class T, class Interface, class... Args>
HRESULT makeObject(Interface** out, Args&&... args) {
  if (!out) return E_POINTER;
  *out = nullptr;
  T* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!object) return E_OUTOFMEMORY;
  *out = object;
  return S_OK;
}

}  // namespace ink
