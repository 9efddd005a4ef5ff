// The module ZM_ZozivoravIvu: its module object, the class factories of the control and its property
// page, and the four exports.
#include <new>

#include "com/registration.h"
#include "com/server.h"
#include "module_resources.h"
#include "presenter_ctrl.h"
#include "property_page.h"

namespace {

// The module object: it counts what keeps the module loaded.
class CZM_ZozivoravIvuApp {
 public:
  com::ModuleCounter& counter() { return counter_; }

 private:
  com::ModuleCounter counter_;
};

// Must stand above the factories: their constructors take its counter, and objects in one file are
// initialised in order of definition.
CZM_ZozivoravIvuApp theApp;

class CZM_ZozivoravIvuCtrlFactory final : public com::ClassFactoryBase {
 public:
  CZM_ZozivoravIvuCtrlFactory() : ClassFactoryBase(CLSID_PresenterControl, theApp.counter()) {}

 protected:
  IUnknown* createObject() override {
    auto* control = new (std::nothrow) CZM_ZozivoravIvuCtrl(module(), deviceControllerLibrary());
    // A failed allocation gives null instead of an exception. Going through IDispatch fixes which
    // base the returned IUnknown pointer belongs to.
    return control ? static_cast<IDispatch*>(control) : nullptr;
  }
};

class CZM_ZozivoravIvuPropPageFactory final : public com::ClassFactoryBase {
 public:
  CZM_ZozivoravIvuPropPageFactory() : ClassFactoryBase(CLSID_PresenterPropPage, theApp.counter()) {}

 protected:
  IUnknown* createObject() override {
    auto* page = new (std::nothrow) CZM_ZozivoravIvuPropPage(module());
    return page ? static_cast<IDispatch*>(page) : nullptr;
  }
};

// Both factories are static objects that last as long as the module, so DllGetClassObject can pass
// their addresses without managing their lifetime.
CZM_ZozivoravIvuCtrlFactory controlFactory;
CZM_ZozivoravIvuPropPageFactory pageFactory;

// What the control registers: insertable, apartment-threaded, and how containers are to treat it
// (set client site first, inside-out, cannot link inside, recompose on resize).
constexpr DWORD kControlMiscStatus = 0x20091;

const com::TypeLibInfo& typeLibrary() {
  // Built on the first call and kept static, because registration and unregistration are given its
  // address.
  static const com::TypeLibInfo library{LIBID_PresenterControlLib,
                                        1,
                                        0,
                                        0x409,
                                        resources::kTypeLibraryName,
                                        {{DIID_PresenterControl, "_DZM_ZozivoravIvu"},
                                         {DIID_PresenterControlEvents, "_DZM_ZozivoravIvuEvents"}}};
  return library;
}

// Registration and unregistration both take this list, so the two work on the same classes. The
// page fills in only its class id and type name; its other fields stay as ClassInfo initialises
// them.
std::vector<com::ClassInfo> classes() {
  com::ClassInfo control;
  control.clsid = CLSID_PresenterControl;
  control.typeName = resources::kControlTypeName;
  control.progId = ProgID_PresenterControl;
  control.control = true;
  control.insertable = true;
  control.miscStatus = kControlMiscStatus;
  control.toolboxBitmap = resources::kToolboxBitmapId;
  control.typeLib = LIBID_PresenterControlLib;
  control.version = "1.0";

  com::ClassInfo page;
  page.clsid = CLSID_PresenterPropPage;
  page.typeName = resources::kPageTypeName;
  return {control, page};
}

}  // namespace

extern "C" {

// The answer comes from the same counter that both factories were constructed with.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return theApp.counter().canUnloadNow(); }

// A further class needs its factory in this list to be creatable, and an entry in classes() to be
// registered.
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return com::getClassObject(clsid, iid, object, {&controlFactory, &pageFactory});
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  // The function passes its own address, a location inside this module, so that the path looked up
  // is the module's and not the host program's.
  return com::registerServer(com::modulePath(reinterpret_cast<const void*>(&DllRegisterServer)), &typeLibrary(),
                             classes());
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return com::unregisterServer(&typeLibrary(), classes());
}
}
