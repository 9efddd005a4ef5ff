// The exports of the ink objects' server module.
#include "com/server.h"
#include "ink/ink_objects.h"
#include "ink/installed_recognizers.h"
#include "ink_data.h"
#include "recognizers.h"
#include "zinnia_models.h"

namespace ink {
namespace {
// Must stand before the factories, which take it in their constructors; objects in one file are
// constructed in the order of their definition.
com::ModuleCounter module;
com::ClassFactory<InkCollectorObject> collectorFactory(CLSID_InkCollector, module);
com::ClassFactory<RecognizersObject> recognizersFactory(CLSID_InkRecognizers, module);
}  // namespace

// InkObject locks this counter when constructed and unlocks it when destroyed, which is how live
// objects reach DllCanUnloadNow.
com::ModuleCounter& inkModule() { return module; }
}  // namespace ink

extern "C" {
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return com::getClassObject(clsid, iid, object, {&ink::collectorFactory, &ink::recognizersFactory});
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return ink::module.canUnloadNow(); }
// Registration also lists the recognizers that this machine has, and removal takes them away.
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  // The address of a function in this module serves to find the path that gets registered.
  const HRESULT registered = ink::registerInkObjects(com::modulePath(reinterpret_cast<const void*>(&DllCanUnloadNow)));
  if (FAILED(registered)) return registered;
  // Old entries go first, so that a recognizer whose model no longer opens does not stay listed.
  ink::uninstallRecognizers();
  for (const ink::InstalledRecognizer& recognizer : ink::builtInRecognizers(ink::zinniaModelFolder())) {
    if (!ink::installRecognizer(recognizer)) return SELFREG_E_CLASS;
  }
  return S_OK;
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  // This step reports nothing; the result returned is that of removing the classes.
  ink::uninstallRecognizers();
  return ink::unregisterInkObjects();
}
}
