// Self-registration of the test server: keys written and removed, and the results of refused changes.
#include <gtest/gtest.h>

#include "com/registration.h"
#include "test_support.h"
#include "winsys/registry.h"

namespace {

using namespace testserver;

// These paths are relative to HKEY_CLASSES_ROOT, the root under which writeClassesValue creates
// its keys.
const std::string kClassKey = "CLSID\\" + com::toString(kClassId);
const std::string kLibraryKey = "TypeLib\\" + com::toString(kLibraryId);
const std::string kInterfaceKey = "Interface\\" + com::toString(kInterfaceId);

class Registration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.loaded()); }
  // Runs even after a failed assertion in a test body, so an injected registry failure can't carry
  // over into the next test.
  void TearDown() override { winsys::injectRegistryFailure("*", 0, 0); }

  // True as soon as one of the four keys exists, so a false result means that the class, ProgID,
  // library and interface keys are all gone.
  bool anythingRegistered() const {
    for (const std::string& key : {kClassKey, std::string(kProgId), kLibraryKey, kInterfaceKey}) {
      if (comtest::classesKeyExists(key)) return true;
    }
    return false;
  }

  comtest::DirectModule module;
};

TEST_F(Registration, WritesClassProgIdAndTypeLibrary) {
  ASSERT_EQ(module.registerServer(), S_OK);
  const std::string path = comtest::serverPath();
  struct Entry {
    std::string key;
    std::string name;
    std::string value;
  };
  // The texts derive from the server's ClassInfo and TypeLibInfo. The status 0x20091 is written in
  // decimal, 131072 + 145 = 131217, while the language 0x409 becomes the key name 409 in
  // hexadecimal without a prefix. The bitmap number 1 is appended to the module path after a
  // comma.
  const Entry entries[] = {
      {kClassKey, "", "ComTest Adder"},
      {kClassKey + "\\InprocServer32", "", path},
      {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kClassKey + "\\ProgID", "", kProgId},
      {kClassKey + "\\Control", "", ""},
      {kClassKey + "\\Insertable", "", ""},
      {kClassKey + "\\MiscStatus", "", "0"},
      {kClassKey + "\\MiscStatus\\1", "", "131217"},
      {kClassKey + "\\ToolboxBitmap32", "", path + ", 1"},
      {kClassKey + "\\TypeLib", "", com::toString(kLibraryId)},
      {kClassKey + "\\Version", "", "1.0"},
      {kProgId, "", "ComTest Adder"},
      {std::string(kProgId) + "\\CLSID", "", com::toString(kClassId)},
      {kLibraryKey + "\\1.0", "", "ComTest Adder Library"},
      {kLibraryKey + "\\1.0\\FLAGS", "", "0"},
      {kLibraryKey + "\\1.0\\409\\linux64", "", path},
      {kInterfaceKey, "", "_DAdder"},
      {kInterfaceKey + "\\ProxyStubClsid32", "", "{00020420-0000-0000-C000-000000000046}"},
      {kInterfaceKey + "\\TypeLib", "", com::toString(kLibraryId)},
      {kInterfaceKey + "\\TypeLib", "Version", "1.0"},
  };
  for (const Entry& entry : entries) {
    // The "<missing>" fallback keeps an absent value apart from an empty one, which matters for
    // Control and Insertable, whose expected value is empty.
    EXPECT_EQ(comtest::classesValue(entry.key, entry.name).value_or("<missing>"), entry.value)
        << entry.key << " " << entry.name;
  }

  com::Bstr found;
  EXPECT_EQ(QueryPathOfRegTypeLib(kLibraryId, 1, 0, 0x409, found.out()), S_OK);
  EXPECT_EQ(found.utf8(), path);
  // Only version 1.0 in language 0x409 is registered. Asking for minor version 1, or below for
  // language 0x411, must fail instead of falling back to that entry.
  EXPECT_EQ(QueryPathOfRegTypeLib(kLibraryId, 1, 1, 0x409, found.out()), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(QueryPathOfRegTypeLib(kLibraryId, 1, 0, 0x411, found.out()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(Registration, RegisteringAgainReplacesTheOldEntry) {
  ASSERT_EQ(module.registerServer(), S_OK);
  // Plants a key that registration itself doesn't write. It disappears only if the old class key
  // is removed as a whole and not merely overwritten value by value.
  comtest::writeClassesValue(kClassKey + "\\Stale", "", "left from an older version");
  comtest::writeClassesValue(kClassKey + "\\InprocServer32", "", "/old/place/module.so");
  ASSERT_EQ(module.registerServer(), S_OK);
  EXPECT_FALSE(comtest::classesKeyExists(kClassKey + "\\Stale"));
  EXPECT_EQ(comtest::classesValue(kClassKey + "\\InprocServer32"), comtest::serverPath());
}

TEST_F(Registration, UnregisteringRemovesOnlyItsOwnEntries) {
  ASSERT_EQ(module.registerServer(), S_OK);
  const GUID otherLibrary = {0x55555555, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  // Shares the library's key but not its version, so unregistering has to delete the 1.0 subkey
  // and leave the parent in place.
  comtest::writeClassesValue(kLibraryKey + "\\2.0", "", "a newer version stays");
  ASSERT_EQ(module.unregisterServer(), S_OK);
  EXPECT_FALSE(comtest::classesKeyExists(kClassKey));
  EXPECT_FALSE(comtest::classesKeyExists(kProgId));
  EXPECT_FALSE(comtest::classesKeyExists(kInterfaceKey));
  EXPECT_FALSE(comtest::classesKeyExists(kLibraryKey + "\\1.0"));
  EXPECT_TRUE(comtest::classesKeyExists(kLibraryKey + "\\2.0"));

  // A ProgID and an interface that now belong to someone else stay.
  comtest::writeClassesValue(std::string(kProgId) + "\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
  // The interface key now names a library other than kLibraryId, which is how unregistering can
  // tell that the entry isn't its own.
  comtest::writeClassesValue(kInterfaceKey + "\\TypeLib", "", com::toString(otherLibrary));
  EXPECT_EQ(module.unregisterServer(), S_OK) << "nothing registered counts as removed";
  EXPECT_TRUE(comtest::classesKeyExists(kProgId));
  EXPECT_TRUE(comtest::classesKeyExists(kInterfaceKey));
}

TEST_F(Registration, RefusedChangesGiveTheSelfRegistrationResults) {
  struct Case {
    const char* name;
    const char* operation;  // the registry call made to fail
    bool unregister;
    bool registeredBefore;  // everything registered before the failure
    HRESULT expected;
    bool classRegistered;   // afterwards
    bool libraryRegistered;
  };
  // The expected states follow from the order of work: the type library comes before the class
  // both ways. A refused class key therefore leaves the library registered, while a refused
  // library removal leaves the class registered too.
  const Case cases[] = {
      {"type library key refused", "RegCreateKeyExA", false, false, SELFREG_E_TYPELIB, false, false},
      {"type library value refused", "RegSetValueExA", false, false, SELFREG_E_TYPELIB, false, false},
      {"class key refused", "RegOpenKeyExA", false, false, SELFREG_E_CLASS, false, true},
      {"type library removal refused", "RegDeleteTreeA", true, true, SELFREG_E_TYPELIB, true, true},
  };
  for (const Case& c : cases) {
    // Puts each case on the same empty start, whatever the previous one left behind. With nothing
    // registered this still returns S_OK.
    ASSERT_EQ(module.unregisterServer(), S_OK) << c.name;
    if (c.registeredBefore) {
      ASSERT_EQ(module.registerServer(), S_OK) << c.name;
    }
    // Injected only after the preparation above, so that the refusal strikes the call under test
    // and not the setup.
    winsys::injectRegistryFailure(c.operation, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(c.unregister ? module.unregisterServer() : module.registerServer(), c.expected) << c.name;
    // Cleared before the checks, because they read the registry themselves and could otherwise
    // meet the injected failure.
    winsys::injectRegistryFailure("*", 0, 0);
    EXPECT_EQ(comtest::classesKeyExists(kClassKey + "\\InprocServer32"), c.classRegistered) << c.name;
    com::Bstr path;
    EXPECT_EQ(QueryPathOfRegTypeLib(kLibraryId, 1, 0, 0x409, path.out()) == S_OK, c.libraryRegistered) << c.name;
  }
}

TEST_F(Registration, RefusedClassRemoval) {
  // Only the class is registered: removing the absent type library touches nothing, the class's
  // removal is refused.
  com::ClassInfo adder;
  adder.clsid = kClassId;
  adder.typeName = "ComTest Adder";
  // Registers the class directly, without the module's entry point, so that no type library
  // exists. Otherwise the single refused deletion would hit the library, as in the removal case of
  // the previous test, and give SELFREG_E_TYPELIB.
  ASSERT_EQ(com::registerClass(adder, comtest::serverPath()), S_OK);
  winsys::injectRegistryFailure("RegDeleteTreeA", ERROR_ACCESS_DENIED, 1);
  EXPECT_EQ(module.unregisterServer(), SELFREG_E_CLASS);
  winsys::injectRegistryFailure("*", 0, 0);
  EXPECT_TRUE(comtest::classesKeyExists(kClassKey));
  EXPECT_EQ(module.unregisterServer(), S_OK);
  EXPECT_FALSE(anythingRegistered());
}

}  // namespace
