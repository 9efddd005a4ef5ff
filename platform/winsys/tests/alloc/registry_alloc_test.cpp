// The registry functions when memory runs out: each allocation a call makes fails in turn, and the
// call answers with an error code every time (no exception leaves it, so key owners may close keys
// in their destructors), and works again once memory is back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "failing_new.h"
#include "registry_fixture.h"
#include "winsys/registry_key.h"

using namespace regtest;

namespace {

struct Call {
  const char* name;
  std::function<void()> prepare;  // runs with memory available, before each attempt
  std::function<LONG()> run;
};

// Runs `call` with its first, second, third ... allocation failing until it gets through without
// reaching the failing one. Returns the number of attempts.
long failEachAllocation(const Call& call) {
  for (long n = 0;; ++n) {
    if (call.prepare) call.prepare();
    LONG result = ERROR_SUCCESS;
    bool escaped = false;
    failingnew::failAllocation(n);
    try {
      result = call.run();
    } catch (...) {
      escaped = true;
    }
    const bool reached = failingnew::failed();
    failingnew::failAllocation(-1);
    EXPECT_FALSE(escaped) << call.name << ": an exception left the call at allocation " << n;
    if (escaped) return n;
    if (!reached) {
      EXPECT_EQ(result, ERROR_SUCCESS) << call.name << " with memory enough";
      return n + 1;
    }
    // A failure may be absorbed where a smaller buffer does; otherwise it is reported.
    if (result != ERROR_SUCCESS) {
      EXPECT_EQ(result, ERROR_NOT_ENOUGH_MEMORY) << call.name << " at allocation " << n;
    }
  }
}

class RegistryOutOfMemory : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Memory\\Sub", sub_), ERROR_SUCCESS);
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Memory", key_), ERROR_SUCCESS);
    ASSERT_EQ(setString(key_.get(), "text", "some text"), ERROR_SUCCESS);
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Memory"); }

  Key key_, sub_;
};

TEST_F(RegistryOutOfMemory, EveryFunctionAnswersWithAnError) {
  HKEY opened = nullptr;
  const auto closeOpened = [&] {
    if (opened) RegCloseKey(opened);
    opened = nullptr;
  };
  const std::string written = "a longer text than before";  // made before memory runs out
  BYTE data[64];
  DWORD size = 0, type = 0, count = 0;
  char name[64];
  char16_t wideName[64];
  DWORD length = 0;
  const auto resetSizes = [&] {
    size = sizeof data;
    length = sizeof name;
  };
  const Call calls[] = {
      {"RegCreateKeyExA",
       [&] {
         closeOpened();
         RegDeleteTreeA(key_.get(), "New");
       },
       [&] {
         return RegCreateKeyExA(key_.get(), "New\\Deeper", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &opened, nullptr);
       }},
      {"RegOpenKeyExA", closeOpened, [&] { return RegOpenKeyExA(key_.get(), "Sub", 0, KEY_READ, &opened); }},
      {"RegOpenKeyExW", closeOpened, [&] { return RegOpenKeyExW(key_.get(), u"Sub", 0, KEY_READ, &opened); }},
      {"RegCloseKey",
       [&] {
         closeOpened();
         RegOpenKeyExA(key_.get(), "Sub", 0, KEY_READ, &opened);
       },
       [&] { return RegCloseKey(std::exchange(opened, nullptr)); }},
      {"RegSetValueExA", nullptr, [&] { return setString(key_.get(), "written", written); }},
      {"RegQueryValueExA", resetSizes, [&] { return RegQueryValueExA(key_.get(), "text", nullptr, &type, data, &size); }},
      {"RegQueryValueExW", resetSizes,
       [&] { return RegQueryValueExW(key_.get(), u"text", nullptr, &type, data, &size); }},
      {"RegGetValueA", resetSizes,
       [&] { return RegGetValueA(HKEY_CURRENT_USER, "Software\\Memory", "text", RRF_RT_ANY, &type, data, &size); }},
      {"RegEnumKeyExA", resetSizes,
       [&] { return RegEnumKeyExA(key_.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr); }},
      {"RegEnumKeyExW", [&] { length = 64; },
       [&] { return RegEnumKeyExW(key_.get(), 0, wideName, &length, nullptr, nullptr, nullptr, nullptr); }},
      {"RegEnumValueA", resetSizes,
       [&] { return RegEnumValueA(key_.get(), 0, name, &length, nullptr, &type, data, &size); }},
      {"RegQueryInfoKeyA", nullptr,
       [&] {
         return RegQueryInfoKeyA(key_.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
       }},
      {"RegDeleteValueA", [&] { setString(key_.get(), "doomed", "x"); },
       [&] { return RegDeleteValueA(key_.get(), "doomed"); }},
      {"RegDeleteKeyA", [&] { Key made; create(key_.get(), "Leaf", made); },
       [&] { return RegDeleteKeyA(key_.get(), "Leaf"); }},
      {"RegDeleteTreeA", [&] { Key made; create(key_.get(), "Tree\\A\\B", made); },
       [&] { return RegDeleteTreeA(key_.get(), "Tree"); }},
  };
  for (const Call& call : calls) EXPECT_GT(failEachAllocation(call), 0) << call.name;
  closeOpened();
  EXPECT_EQ(string(key_.get(), "written"), written);
}

TEST_F(RegistryOutOfMemory, KeyOwnersCloseInTheirDestructors) {
  // The device list reads the registry through owners like this one; a close that threw from the
  // destructor would end the program.
  for (long n = 0; n < 8; ++n) {
    auto owner = std::make_unique<winsys::RegistryKey>();
    ASSERT_EQ(winsys::RegistryKey::open(HKEY_CURRENT_USER, "Software\\Memory", *owner), ERROR_SUCCESS);
    failingnew::failAllocation(n);
    owner.reset();
    failingnew::failAllocation(-1);
  }
}

}  // namespace
