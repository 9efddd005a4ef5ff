// The exports of the ink objects' server module.
#include "com/server.h"
#include "ink/ink_objects.h"
#include "ink_data.h"
#include "recognizers.h"

namespace ink {
namespace {
com::ModuleCounter module;
com::ClassFactory<InkCollectorObject> collectorFactory(CLSID_InkCollector, module);
com::ClassFactory<RecognizersObject> recognizersFactory(CLSID_InkRecognizers, module);
}  // namespace

com::ModuleCounter& inkModule() { return module; }
}  // namespace ink

extern "C" {
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return com::getClassObject(clsid, iid, object, {&ink::collectorFactory, &ink::recognizersFactory});
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return ink::module.canUnloadNow(); }
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return ink::registerInkObjects(com::modulePath(reinterpret_cast<const void*>(&DllCanUnloadNow)));
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return ink::unregisterInkObjects(); }
}
