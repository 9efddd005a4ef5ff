// A small automation server for the tests: one class with a dispatch interface.
#include "test_server.h"

#include "com/dispatch_table.h"
#include "com/registration.h"

namespace {

// Shared by the class factory and DllCanUnloadNow, whose answer comes from this counter.
com::ModuleCounter module;

// Holds only the two numbers behind its properties. The dispatch base gets the interface
// identifier and the member table, through which calls reach the handlers below.
class Adder final : public com::DispatchObject {
 public:
  explicit Adder(com::ModuleCounter& counter) : DispatchObject(counter, testserver::kInterfaceId, table()) {}

 private:
  static const com::DispatchTable<Adder>& table();

  LONG total_ = 0;
  LONG limit_ = 0;
};

const com::DispatchTable<Adder>& Adder::table() {
  using com::DispatchCall;
  // Built once, on the first call, and then shared by every Adder. The handlers receive the object
  // as self and keep no state of their own.
  static const com::DispatchTable<Adder> members = [] {
    com::DispatchTable<Adder> table("ComTest.Adder");
    // Used for both Total and the default member, so the two can't give different answers. Both
    // are registered without a setter and are therefore read-only.
    auto total = [](Adder& self, DispatchCall& call) {
      call.setResult(self.total_);
      return S_OK;
    };
    table.method(testserver::kAdd, "Add", VT_I4, {VT_I4, VT_I4},
                 [](Adder& self, DispatchCall& call) {
                   // Add(2, 3) returns 5 and also raises total_ by 5; the result is the sum of
                   // this call, not the running total.
                   const LONG sum = call.arg(0).lVal + call.arg(1).lVal;
                   self.total_ += sum;
                   call.setResult(sum);
                   return S_OK;
                 })
        .method(testserver::kGreet, "Greet", VT_BSTR, {VT_BSTR},
                [](Adder&, DispatchCall& call) {
                  const VARIANT& name = call.arg(0);
                  // A null BSTR counts as an empty string: SysStringLen gives 0 for it, which fits
                  // the u"" substitute. Passing the length explicitly keeps zeros embedded in the
                  // name.
                  call.setResult(u"Hello, " + std::u16string(name.bstrVal ? name.bstrVal : u"", SysStringLen(name.bstrVal)));
                  return S_OK;
                })
        .method(testserver::kStore, "Store", VT_BOOL, {VT_I2, VT_VARIANT | VT_BYREF},
                [](Adder&, DispatchCall& call) {
                  const SHORT index = call.arg(0).iVal;
                  VARIANT* slot = call.variantArg(1);
                  // A missing slot is answered like an index out of range, with FALSE as the
                  // result and S_OK as the status, so the caller sees no error.
                  const bool stored = slot && index >= 1 && index <= 3;
                  if (stored) slot->lVal = index * 100;
                  call.setResult(stored);
                  return S_OK;
                })
        .method(testserver::kFail, "Fail", VT_EMPTY, {},
                [](Adder&, DispatchCall& call) { return call.raise(E_ACCESSDENIED, u"refused"); })
        .property(testserver::kTotal, "Total", VT_I4, total)
        .property(testserver::kDefault, "_Total", VT_I4, total)
        .property(
            testserver::kLimit, "Limit", VT_I4,
            [](Adder& self, DispatchCall& call) {
              call.setResult(self.limit_);
              return S_OK;
            },
            [](Adder& self, DispatchCall& call) {
              self.limit_ = call.arg(0).lVal;
              return S_OK;
            });
    return table;
  }();
  return members;
}

com::ClassFactory<Adder> factory(testserver::kClassId, module);

const com::TypeLibInfo& typeLibrary() {
  // Static, because registration and unregistration receive the address of this object.
  static const com::TypeLibInfo library{
      testserver::kLibraryId, 1, 0, 0x409, "ComTest Adder Library", {{testserver::kInterfaceId, "_DAdder"}}};
  return library;
}

// Both registration entries use this one description, so unregistering looks for the same class
// and ProgID that registering wrote.
std::vector<com::ClassInfo> classes() {
  com::ClassInfo adder;
  adder.clsid = testserver::kClassId;
  adder.typeName = "ComTest Adder";
  adder.progId = testserver::kProgId;
  adder.control = true;
  adder.insertable = true;
  adder.miscStatus = testserver::kMiscStatus;
  adder.toolboxBitmap = 1;
  adder.typeLib = testserver::kLibraryId;
  adder.version = "1.0";
  return {adder};
}

}  // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return com::getClassObject(clsid, iid, object, {&factory});
}

HRESULT DllCanUnloadNow() { return module.canUnloadNow(); }

HRESULT DllRegisterServer() {
  // The address of a function inside this module identifies the module's own file, and not that of
  // the program that loaded it. That path ends up under InprocServer32.
  return com::registerServer(com::modulePath(reinterpret_cast<const void*>(&DllRegisterServer)), &typeLibrary(),
                             classes());
}

HRESULT DllUnregisterServer() { return com::unregisterServer(&typeLibrary(), classes()); }
}
