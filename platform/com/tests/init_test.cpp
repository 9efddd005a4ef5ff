/*
 * Checks that COM initialisation is counted separately for each thread, and that creating an
 * object depends on it. The first test begins on an uninitialised thread and undoes its own
 * successful calls.
 */
#include <gtest/gtest.h>

#include <thread>

#include "com/activation.h"
#include "com/init.h"

namespace {

TEST(Init, NestsPerThreadAndKeepsItsModel) {
  EXPECT_FALSE(com::isInitialized());
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE is still a success and needs its own CoUninitialize. The two refused calls that follow
  // add nothing to the count, so two calls undo everything.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(CoInitializeEx(nullptr, 0x77), E_INVALIDARG);

  bool otherThreadInitialised = true;
  std::thread([&] { otherThreadInitialised = com::isInitialized(); }).join();
  EXPECT_FALSE(otherThreadInitialised);

  CoUninitialize();
  EXPECT_TRUE(com::isInitialized()) << "two successful initialisations need two uninitialisations";
  CoUninitialize();
  EXPECT_FALSE(com::isInitialized());
  CoUninitialize();  // one too many is harmless
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "the model may change once all is undone";
  CoUninitialize();
}

TEST(Init, CreationNeedsAnInitialisedThread) {
  // Starts as a non-null dummy, so that finding null afterwards proves the failed creation wrote
  // to the output.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(IID_IDispatch, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  com::ScopedInit init;
  EXPECT_EQ(init.result(), S_OK);
  EXPECT_EQ(CoCreateInstance(IID_IDispatch, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

}  // namespace
