/*
 * Describes the two creatable classes once, so that registration and removal work on the same
 * list; a class added here also needs its factory in the module's DllGetClassObject.
 */
#include "com/registration.h"
#include "ink/ink_objects.h"

namespace ink {

namespace {
std::vector<com::ClassInfo> inkClasses() {
  com::ClassInfo collector;
  collector.clsid = CLSID_InkCollector;
  collector.typeName = "InkCollector Class";
  com::ClassInfo recognizers;
  recognizers.clsid = CLSID_InkRecognizers;
  recognizers.typeName = "InkRecognizers Class";
  return {collector, recognizers};
}
}  // namespace

HRESULT registerInkObjects(const std::string& modulePath) { return com::registerServer(modulePath, nullptr, inkClasses()); }

HRESULT unregisterInkObjects() { return com::unregisterServer(nullptr, inkClasses()); }

}  // namespace ink
