// The module ZM_ZozivoravIvu.so: registration with regsvr32, creation through the registry, refused
// registry changes, class objects and unloading.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "com/activation.h"
#include "com/dispatch_client.h"
#include "com/init.h"
#include "com/registration.h"
#include "com_testing.h"
#include "presenter_control.h"
#include "test_env.h"
#include "winsys/registry.h"

namespace {

std::string modulePath() { return testenv::libPath("ZM_ZozivoravIvu.so"); }

using comtest::classesKeyExists;
using comtest::classesValue;

// These paths are relative to HKEY_CLASSES_ROOT.
const std::string kControlKey = "CLSID\\" + com::toString(CLSID_PresenterControl);
const std::string kPageKey = "CLSID\\" + com::toString(CLSID_PresenterPropPage);
const std::string kLibraryKey = "TypeLib\\" + com::toString(LIBID_PresenterControlLib);
const std::string kInterfaceKey = "Interface\\" + com::toString(DIID_PresenterControl);
const std::string kEventsKey = "Interface\\" + com::toString(DIID_PresenterControlEvents);

// A single key left over is enough for true, so false means that the top keys of both classes, the
// type library, both interfaces and the control's ProgID are gone.
bool anythingRegistered() {
  for (const std::string& key : {kControlKey, kPageKey, kLibraryKey, kInterfaceKey, kEventsKey,
                                 std::string(ProgID_PresenterControl)}) {
    if (classesKeyExists(key)) return true;
  }
  return false;
}

// Goes through the registry: the class id leads to the module's path, so this works only while the
// module is registered.
HRESULT createControl(com::ComPtr<IDispatch>& control) {
  return CoCreateInstance(CLSID_PresenterControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.outVoid());
}

TEST(ModuleRegistration, Regsvr32RegistersAndUnregisters) {
  // COM has to be initialised before CoCreateInstance. Declared first, this also outlives the
  // interface pointers below.
  com::ScopedInit init;
  const std::string path = modulePath();
  ASSERT_EQ(comtest::regsvr32({"/s", path}).exitCode, 0);

  struct Entry {
    std::string key;
    const char* name;
    std::string value;
  };
  const Entry entries[] = {
      {kControlKey, "", "ZM_ZozivoravIvu Control"},
      {kControlKey + "\\InprocServer32", "", path},
      {kControlKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kControlKey + "\\ProgID", "", ProgID_PresenterControl},
      {kControlKey + "\\Control", "", ""},
      {kControlKey + "\\Insertable", "", ""},
      {kControlKey + "\\MiscStatus\\1", "", "131217"},
      {kControlKey + "\\ToolboxBitmap32", "", path + ", 1"},
      {kControlKey + "\\TypeLib", "", com::toString(LIBID_PresenterControlLib)},
      {kControlKey + "\\Version", "", "1.0"},
      {ProgID_PresenterControl, "", "ZM_ZozivoravIvu Control"},
      {std::string(ProgID_PresenterControl) + "\\CLSID", "", com::toString(CLSID_PresenterControl)},
      {kPageKey, "", "ZM_ZozivoravIvu Property Page"},
      {kPageKey + "\\InprocServer32", "", path},
      {kLibraryKey + "\\1.0", "", "ZM_ZozivoravIvuLib"},
      {kLibraryKey + "\\1.0\\409\\linux64", "", path},
      {kInterfaceKey, "", "_DZM_ZozivoravIvu"},
      {kEventsKey, "", "_DZM_ZozivoravIvuEvents"},
  };
  for (const Entry& entry : entries) {
    // A value that is not there compares as "<missing>", so the loop goes on and names each wrong
    // entry in one run.
    EXPECT_EQ(classesValue(entry.key, entry.name).value_or("<missing>"), entry.value)
        << entry.key << " " << entry.name;
  }
  EXPECT_FALSE(classesKeyExists(ProgID_PresenterPropPage)) << "the page registers no ProgID";

  {
    // The inner block lets go of the control before the module is unregistered.
    com::ComPtr<IDispatch> control;
    ASSERT_EQ(createControl(control), S_OK);
    // The control runs over the real controller, which it accepted.
    VARIANT build{};
    com::Variant known;
    ASSERT_EQ(com::invoke(control.get(), DISPID_GET_DRIVER_VERSION, DISPATCH_METHOD, {SHORT{3}, &build}, &known), S_OK);
    EXPECT_EQ(known.boolVal, VARIANT_TRUE);
    EXPECT_EQ(build.lVal, 201);
    // No camera is installed. Opening one makes the process-wide controller read the installed list
    // for good: a child process asks, so that later tests of this program still find their cameras.
    const auto openWithoutCameras = [&control] {
      com::Variant opened;
      const HRESULT result = com::invoke(control.get(), DISPID_OPEN_DRIVER, DISPATCH_METHOD, {LONG{1}}, &opened);
      // Leaves the child at once, without running destructors or exit handlers copied from the
      // parent. Exit code 0 carries both results: the call itself succeeded, and the driver did
      // not open.
      std::_Exit(result == S_OK && opened.boolVal == VARIANT_FALSE ? 0 : 1);
    };
    EXPECT_EXIT(openWithoutCameras(), ::testing::ExitedWithCode(0), "");

    CLSID byProgId{};
    const std::u16string progId = com::toUtf16(ProgID_PresenterControl);
    // The ProgID is resolved from the registry, so this has to come before the unregistration.
    EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_PresenterControl);
  }

  ASSERT_EQ(comtest::regsvr32({"/u", "/s", path}).exitCode, 0);
  EXPECT_FALSE(anythingRegistered());
  com::ComPtr<IDispatch> control;
  // Creation worked above in this same process, so the refusal shows that the class is looked up
  // in the registry again.
  const HRESULT refused = createControl(control);
  EXPECT_EQ(refused, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(com::describe(refused), "Class not registered");
}

// The module loaded directly, for its entry points.
class ModuleEntries : public ::testing::Test {
 protected:
  // The module is loaded while the fixture is constructed, where a failure cannot stop the test;
  // here it does, with the loader's own message. TearDown runs even then, hence its check for
  // null.
  void SetUp() override { ASSERT_NE(handle_, nullptr) << dlerror(); }
  void TearDown() override {
    // An injected failure would otherwise stay armed for later tests when a case stops early.
    winsys::injectRegistryFailure("*", 0, 0);
    if (handle_) dlclose(handle_);
  }
  // The cast is unchecked, so Function must match the exported signature. A name that is not
  // exported gives null, and calling that would crash.
  template <class Function>
  Function entry(const char* name) {
    return reinterpret_cast<Function>(dlsym(handle_, name));
  }
  HRESULT registerServer() { return entry<DllRegisterServerFunction>("DllRegisterServer")(); }
  HRESULT unregisterServer() { return entry<DllUnregisterServerFunction>("DllUnregisterServer")(); }

  // Loading a module that is already in the process returns the same one and counts the use, so
  // each successful dlopen needs its dlclose.
  void* handle_ = dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
};

TEST_F(ModuleEntries, RefusedRegistryChanges) {
  struct Case {
    const char* name;
    const char* operation;  // the registry call made to fail once
    bool unregister;        // after a registration
    bool libraryGone;       // the type library's keys were removed after that registration
    HRESULT expected;
    bool classRegistered;  // afterwards
    bool libraryRegistered;
  };
  // Both directions handle the type library before the classes and stop at the first refusal. So a
  // class refused while registering leaves the library registered, and a library removal refused
  // while unregistering leaves the class in place.
  const Case cases[] = {
      {"type library key refused", "RegCreateKeyExA", false, false, SELFREG_E_TYPELIB, false, false},
      {"type library value refused", "RegSetValueExA", false, false, SELFREG_E_TYPELIB, false, false},
      {"class refused after the type library", "RegOpenKeyExA", false, false, SELFREG_E_CLASS, false, true},
      {"type library removal refused", "RegDeleteTreeA", true, false, SELFREG_E_TYPELIB, true, true},
      // Nothing of the type library is left to remove, so the first removal refused is a class's.
      {"class removal refused", "RegDeleteTreeA", true, true, SELFREG_E_CLASS, true, false},
  };
  for (const Case& c : cases) {
    // A row can leave half a registration behind, as the third does with its type library, so each
    // row begins by removing it. This must succeed even when nothing is registered.
    ASSERT_EQ(unregisterServer(), S_OK) << c.name;
    if (c.unregister) {
      ASSERT_EQ(registerServer(), S_OK) << c.name;
    }
    if (c.libraryGone) {
      for (const std::string& key : {kLibraryKey, kInterfaceKey, kEventsKey}) {
        ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS) << c.name;
      }
    }
    // Armed only after the preparation, whose own registry calls would otherwise use up the single
    // failure.
    winsys::injectRegistryFailure(c.operation, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(c.unregister ? unregisterServer() : registerServer(), c.expected) << c.name;
    // Cleared before the checks below, because they read the registry themselves.
    winsys::injectRegistryFailure("*", 0, 0);
    EXPECT_EQ(classesKeyExists(kControlKey + "\\InprocServer32"), c.classRegistered) << c.name;
    com::Bstr libraryPath;
    // Asks for version 1.0 in language 0x409, the same numbers that form the library's key path,
    // \1.0\409.
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_PresenterControlLib, 1, 0, 0x409, libraryPath.out()) == S_OK,
              c.libraryRegistered)
        << c.name;
  }
  // The last row leaves the class registered. Removing it here keeps the registry clean for later
  // tests and shows that unregistering completes what a refused attempt left.
  ASSERT_EQ(unregisterServer(), S_OK);
  EXPECT_FALSE(anythingRegistered());
}

TEST_F(ModuleEntries, ClassObjectsAndUnloading) {
  // The entry points are called directly, so this test needs no registration.
  auto getClassObject = entry<DllGetClassObjectFunction>("DllGetClassObject");
  auto canUnloadNow = entry<DllCanUnloadNowFunction>("DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && canUnloadNow);
  EXPECT_EQ(canUnloadNow(), S_OK);

  com::ComPtr<IClassFactory> other;
  // An interface id serves here as a class that the module does not offer.
  EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, other.outVoid()), CLASS_E_CLASSNOTAVAILABLE);

  for (const CLSID& clsid : {CLSID_PresenterControl, CLSID_PresenterPropPage}) {
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, factory.outVoid()), S_OK);
    // Holding a factory is enough to keep the module loaded, even before it has made an object.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    com::ComPtr<IDispatch> first, second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, first.outVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, second.outVoid()), S_OK);
    EXPECT_NE(first.get(), second.get()) << "a new object each time";
    com::ComPtr<IDispatch> aggregated;
    // Passing an outer object asks for aggregation, which is refused. No object comes of it, so
    // the count of live objects is unaffected.
    EXPECT_EQ(factory->CreateInstance(first.get(), IID_IDispatch, aggregated.outVoid()), CLASS_E_NOAGGREGATION);
    // The factory goes first, so that the S_FALSE below is owed to the two objects alone.
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "objects alive";
    first.reset();
    second.reset();
    // With the last object gone the module may unload, and the next class starts from the same
    // state. Every pointer must be released before TearDown closes the module, because Release
    // runs the module's code.
    EXPECT_EQ(canUnloadNow(), S_OK);
  }
}

}  // namespace
