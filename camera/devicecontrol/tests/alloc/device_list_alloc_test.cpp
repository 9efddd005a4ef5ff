// The installed-camera list loaded while memory runs out: each allocation of the load fails in turn.
// The load answers DEVCTRL_E_OUT_OF_MEMORY or a list, never ends the program, and loads whole once
// memory is back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device_controller.h"
#include "device_guids.h"
#include "failing_new.h"
#include "winsys/guid.h"
#include "winsys/registry_key.h"

namespace {

void writeRecord(const std::string& name, const GUID& guid, DWORD modelId) {
  winsys::RegistryKey key;
  ASSERT_EQ(winsys::RegistryKey::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model\\" + name, key),
            ERROR_SUCCESS);
  ASSERT_EQ(key.writeString("uuid", "{" + winsys::guidToString(guid) + "}"), ERROR_SUCCESS);
  ASSERT_EQ(key.writeString("Component", "USB\\" + name), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key.get(), "ModelId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&modelId), 4),
            ERROR_SUCCESS);
}

TEST(DeviceListOutOfMemory, LoadFailsOrListsButNeverEndsTheProgram) {
  writeRecord("D3k", GUID_DEVINTERFACE_D3K, 1);
  writeRecord("V40q", GUID_DEVINTERFACE_V40Q, 4);
  int outOfMemory = 0;
  for (long n = 0;; ++n) {
    auto control = std::make_unique<CDeviceControl>();
    failingnew::failAllocation(n);
    const int result = control->LoadDeviceList();
    const bool reached = failingnew::failed();
    failingnew::failAllocation(-1);
    if (!reached) {
      EXPECT_EQ(result, 2);
      break;
    }
    EXPECT_TRUE(result == DEVCTRL_E_OUT_OF_MEMORY || (result >= 0 && result <= 2)) << "allocation " << n;
    if (result == DEVCTRL_E_OUT_OF_MEMORY) {
      ++outOfMemory;
      EXPECT_EQ(control->LoadDeviceList(), 2) << "loaded again, with memory back";
    }
  }
  EXPECT_GT(outOfMemory, 0);
}

}  // namespace
