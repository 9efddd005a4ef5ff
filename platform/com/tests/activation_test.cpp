// Creating objects through the registry: the class id's module is found, checked and loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "com/activation.h"
#include "com/dispatch.h"
#include "com/init.h"
#include "test_support.h"

namespace {

using namespace testserver;

class Activation : public ::testing::Test {
 protected:
  // The member is initialised before this check and outlives the interface pointers local to a
  // test body, so those are released while the library is still up.
  void SetUp() override { ASSERT_EQ(init.result(), S_OK); }
  com::ScopedInit init;
};

TEST_F(Activation, CreatesARegisteredClassByIdAndProgId) {
  com::ComPtr<IDispatch> object;
  // Relies on the class not being registered yet, which shows that the later success comes from
  // the registration.
  EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(object);

  ASSERT_EQ(comtest::registerTestServer(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(com::toUtf16(kProgId).c_str(), &clsid), S_OK);
  EXPECT_EQ(clsid, kClassId);
  // Cleared so that the next lookup cannot pass on the id left by the previous one.
  // CLSIDFromString is given a program id here, not a braced id.
  clsid = CLSID_NULL;
  ASSERT_EQ(CLSIDFromString(com::toUtf16(kProgId).c_str(), &clsid), S_OK);
  EXPECT_EQ(clsid, kClassId);
  EXPECT_EQ(CLSIDFromProgID(u"ComTest.Nothing.1", &clsid), CO_E_CLASSSTRING);

  ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_ALL, IID_IDispatch, object.outVoid()), S_OK);
  com::ComPtr<IDispatch> second;
  ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, kInterfaceId, second.outVoid()), S_OK);
  EXPECT_NE(object.get(), second.get()) << "every creation makes a new object";

  // Asking for a local server alone must not fall back to the registered in-process one.
  EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, second.outVoid()),
            REGDB_E_CLASSNOTREG);
  // The outer object comes with IID_IUnknown, so the refusal is about aggregation and not about
  // the requested interface.
  EXPECT_EQ(CoCreateInstance(kClassId, object.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, second.outVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, second.outVoid()),
            E_NOINTERFACE);
  // second held an object before these three refusals, so an empty pointer shows that none of them
  // left an old or half-made object behind.
  EXPECT_FALSE(second);
}

TEST_F(Activation, RefusesBadServerRegistrations) {
  const std::string folder = testenv::testDirectory();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader meets the file.
  std::ofstream(folder + "/not-a-module.so") << "text";
  const std::string inproc = "CLSID\\" + com::toString(kClassId) + "\\InprocServer32";
  // One server path and the error it must lead to. An empty path counts as no registration, a path
  // that leads to no loadable module as not found, and a loadable library without the entry point
  // as a faulty module.
  struct Case {
    const char* name;
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"empty path", "", REGDB_E_CLASSNOTREG},
      {"relative path", "ComTestServer.so", CO_E_DLLNOTFOUND},
      {"missing file", folder + "/missing.so", CO_E_DLLNOTFOUND},
      {"a folder", folder, CO_E_DLLNOTFOUND},
      {"not a module", folder + "/not-a-module.so", CO_E_DLLNOTFOUND},
      {"a module without class objects", testenv::libPath("libcom.so"), CO_E_ERRORINDLL},
  };
  for (const Case& c : cases) {
    // Each round overwrites the same default value, so the cases need no cleanup in between.
    comtest::writeClassesValue(inproc, "", c.path);
    // A non-null start value proves that a failed creation writes null itself.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), c.expected) << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
  }
}

TEST_F(Activation, ModuleThatDoesNotServeTheClass) {
  // This id is registered with the path of a real module, so the lookup and the load succeed and
  // the refusal must come from the module.
  const CLSID other = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
  comtest::writeClassesValue("CLSID\\" + com::toString(other) + "\\InprocServer32", "", comtest::serverPath());
  com::ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.outVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(Activation, ModuleUnloadsOnlyWhenUnused) {
  ASSERT_EQ(comtest::registerTestServer(), S_OK);
  // The baseline: registration must not leave the module loaded, or the checks below would prove
  // nothing about activation.
  ASSERT_FALSE(comtest::isLoaded(comtest::serverPath()));
  com::ComPtr<IDispatch> object;
  ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()), S_OK);
  CoFreeUnusedLibraries();
  EXPECT_TRUE(comtest::isLoaded(comtest::serverPath())) << "a live object holds its module";

  com::ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.outVoid()), S_OK);
  // The class object was fetched before the object goes, so the module is never without a hold,
  // and the class object is now the only one.
  object.reset();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(comtest::isLoaded(comtest::serverPath())) << "so does a class object";
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // The lock taken just before is now the only hold; the next unload attempt tests it alone.
  factory.reset();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(comtest::isLoaded(comtest::serverPath())) << "and a server lock";

  // Unlocking needs the class object again; the module must still be the same one.
  ASSERT_EQ(CoGetClassObject(kClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.outVoid()), S_OK);
  // Gives back the lock taken through the earlier class object. The count belongs to the module,
  // so another factory pointer can release it, and the reset below drops the last hold.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.reset();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(comtest::isLoaded(comtest::serverPath()));

  // It loads again on demand.
  ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()), S_OK);
  object.reset();
  // Releasing the last object does not unload the module by itself; that takes
  // CoFreeUnusedLibraries or the last uninitialisation.
  EXPECT_TRUE(comtest::isLoaded(comtest::serverPath()));
  {
    // Starts and ends an initialisation inside the fixture's own, which stays active.
    com::ScopedInit nested;
  }
  EXPECT_TRUE(comtest::isLoaded(comtest::serverPath())) << "a nested uninitialisation is not the last";
}

// Stands outside the fixture, whose own initialisation would keep this one from being the last.
TEST(ActivationEnd, LastUninitialisationUnloadsServers) {
  {
    com::ScopedInit init;
    ASSERT_EQ(comtest::registerTestServer(), S_OK);
    // Declared after init and so released before it. Nothing here calls CoFreeUnusedLibraries, so
    // the unloading must come from the uninitialisation.
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()), S_OK);
  }
  EXPECT_FALSE(comtest::isLoaded(comtest::serverPath()));
}

}  // namespace

namespace {

TEST(ActivationThreads, CreationRacesWithUnloading) {
  // Threads create and call objects while another keeps unloading unused modules: a module must never
  // go away under a class object or an object it just handed out.
  {
    // This initialisation ends before the race, so the later ones all belong to the creator
    // threads.
    com::ScopedInit init;
    ASSERT_EQ(comtest::registerTestServer(), S_OK);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::thread unloader([&] {
    while (!stop) CoFreeUnusedLibraries();
  });
  std::vector<std::thread> creators;
  for (int t = 0; t < 4; ++t) {
    creators.emplace_back([&] {
      com::ScopedInit init;
      for (int i = 0; i < 100; ++i) {
        // Released at the end of each round, so the module keeps becoming unused and the unloader
        // gets real chances to remove it.
        com::ComPtr<IDispatch> object;
        if (CoCreateInstance(testserver::kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.outVoid()) !=
            S_OK) {
          ++failures;
          continue;
        }
        UINT count = 1;
        // The call runs code inside the module, so it would not survive an unload that came too
        // early.
        if (object->GetTypeInfoCount(&count) != S_OK) ++failures;
      }
    });
  }
  for (std::thread& creator : creators) creator.join();
  // Set only after the creators have finished, so unloading goes on during their whole run. The
  // unloader is joined before the flag it reads goes out of scope.
  stop = true;
  unloader.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
