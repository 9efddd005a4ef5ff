// Device-interface lookup over the device root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camdriver/device_root.h"
#include "camdriver/interface_classes.h"
#include "camdriver/setupapi.h"
#include "camdriver/testing.h"
#include "camsim/simulator.h"
#include "scoped_env.h"
#include "test_env.h"
#include "winsys/errors.h"
#include "winsys/handles.h"

namespace {

// Device paths of the present interfaces of a class, as a caller of the lookup sees them.
std::vector<std::string> lookup(const GUID& interfaceClass, DWORD* error = nullptr) {
  std::vector<std::string> paths;
  HDEVINFO set = SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  // Separates the two reasons for an empty result: a failed lookup stores its error code, an empty
  // set stores ERROR_SUCCESS.
  if (error) *error = set == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &data); ++index) {
    DWORD needed = 0;
    // The first call has no buffer and must fail, yet it still stores the size for the second
    // call.
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Exactly the reported size and not a byte more, so a size that is too small would make the
    // second call fail.
    std::vector<char> buffer(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr));
    paths.push_back(detail->DevicePath);
  }
  // Proves that the loop ended because the items ran out and not through another failure. It is
  // read before the set is destroyed, since that call may change the last error.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  return paths;
}

TEST(DeviceLookup, FindsThePluggedCamerasOfEachClassOnly) {
  camsim::Simulator sim;
  EXPECT_TRUE(lookup(camdriver::kInterfaceClassD3k).empty());
  auto& first = sim.plug(1);
  auto& second = sim.plug(1);
  auto& other = sim.plug(2);
  // Results come in name order, so this also requires later cameras to get names that sort after
  // earlier ones.
  EXPECT_EQ(lookup(camdriver::kInterfaceClassD3k), (std::vector<std::string>{first.devicePath(), second.devicePath()}));
  EXPECT_EQ(lookup(camdriver::kInterfaceClassD3kx), std::vector<std::string>{other.devicePath()});
  EXPECT_TRUE(lookup(camdriver::kInterfaceClassV40q).empty());

  first.unplug();
  EXPECT_EQ(lookup(camdriver::kInterfaceClassD3k), std::vector<std::string>{second.devicePath()});
  first.plug();
  const auto again = lookup(camdriver::kInterfaceClassD3k);
  ASSERT_EQ(again.size(), 2u);
  // first now sorts behind second, because its new path was made later; index 0 therefore holds
  // second.
  EXPECT_NE(again[0], again[1]);
  EXPECT_EQ(again[1], first.devicePath()) << "a camera plugged in again gets a new device path";
}

TEST(DeviceLookup, NoDeviceRootMeansNoDevices) {
  // The folder is never created, and its absence has to look like an empty system, not like a
  // failure.
  const testenv::ScopedEnv root("ZAMO_DEVICE_ROOT", testenv::testDirectory() + "/no-such-root");
  DWORD error = 0;
  EXPECT_TRUE(lookup(camdriver::kInterfaceClassD3k, &error).empty());
  EXPECT_EQ(error, ERROR_SUCCESS);
}

TEST(DeviceLookup, RefusesADeviceRootThatIsNotPrivate) {
  camsim::Simulator sim;
  sim.plug(1);
  const std::string root = camdriver::deviceRoot();
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  std::vector<Case> cases = {{"open to others", 0777, geteuid()}, {"open to the group", 0770, geteuid()}};
  // Only root can give the folder to another user, so this case is left out for ordinary users.
  if (geteuid() == 0) cases.push_back({"owned by another user", 0700, 65534});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod(root.c_str(), c.mode), 0);
    // A group of -1 leaves the group as it is, so only the owner changes.
    ASSERT_EQ(chown(root.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    DWORD error = 0;
    EXPECT_TRUE(lookup(camdriver::kInterfaceClassD3k, &error).empty());
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // Owner and mode are restored after each case, so the next one tests a single deviation.
    ASSERT_EQ(chown(root.c_str(), geteuid(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(root.c_str(), 0700), 0);
  }
  // The same camera is found once the folder is private again, so the earlier refusals came from
  // the folder's state alone.
  EXPECT_EQ(lookup(camdriver::kInterfaceClassD3k).size(), 1u);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(root.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    // Throwing from the constructor keeps a simulator from placing devices below a root that the
    // lookup would reject.
    EXPECT_THROW(camsim::Simulator{}, std::runtime_error) << "the simulated camera refuses it too";
    ASSERT_EQ(chown(root.c_str(), geteuid(), static_cast<gid_t>(-1)), 0);
  }
}

TEST(DeviceLookup, ReportsAtMostTheBoundOfInterfaces) {
  camsim::Simulator sim;
  sim.plug(3);
  const std::string folder = camdriver::interfaceClassFolder(camdriver::deviceRoot(), camdriver::kInterfaceClassV20q);
  // A flood of interface folders (as a broken driver could leave behind): the lookup stays bounded.
  const std::string control = sim.cameras()[0]->devicePath() + "/" + camdriver::kControlEndpoint;
  // Twice the bound, plus the real camera, so more interfaces exist than may be reported. That is
  // still below the four-fold limit at which reading stops, provided the bound is at least 1.
  for (unsigned i = 0; i < camdriver::kMaxInterfacesPerClass * 2; ++i) {
    const std::string device = folder + "/flood" + std::to_string(1000 + i);
    std::filesystem::create_directory(device);
    // Hard links share the real socket's inode, so each folder passes the socket check without a
    // server of its own. Symbolic links would not, as the check does not follow them.
    ASSERT_EQ(link(control.c_str(), (device + "/" + camdriver::kControlEndpoint).c_str()), 0);
  }
  EXPECT_EQ(lookup(camdriver::kInterfaceClassV20q).size(), camdriver::kMaxInterfacesPerClass);
}

TEST(DeviceLookup, DetailChecksItsBufferAndTheInterfaceData) {
  camsim::Simulator sim;
  const std::string path = sim.plug(4).devicePath();
  HDEVINFO set = SetupDiGetClassDevsA(&camdriver::kInterfaceClassV40q, nullptr, nullptr,
                                      DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  // One byte off is enough to be rejected: the size has to match exactly.
  data.cbSize = sizeof data - 1;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &camdriver::kInterfaceClassV40q, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  data.cbSize = sizeof data;
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &camdriver::kInterfaceClassD3k, 0, &data))
      << "another class than the set's";
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &camdriver::kInterfaceClassV40q, 0, &data));

  DWORD wideSize = 0, narrowSize = 0;
  // Both calls fail for lack of a buffer and are made only for the sizes. The wide form needs more
  // room for every character, the terminator included.
  SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &wideSize, nullptr);
  SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &narrowSize, nullptr);
  EXPECT_GT(wideSize, narrowSize);
  std::vector<char> buffer(narrowSize);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  // Tests the exact limit: one byte less than needed fails here, and the full size succeeds
  // further down.
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, narrowSize - 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The buffer is now long enough, so the call gets past the size check and only the wrong cbSize
  // can make it fail.
  detail->cbSize = 1;
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, narrowSize, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, narrowSize, nullptr, nullptr));
  EXPECT_EQ(std::string(detail->DevicePath), path);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // The first call closed the handle, so it no longer names a set.
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
}

TEST(DeviceLookup, InjectedFailuresHitTheNamedOperation) {
  camsim::Simulator sim;
  sim.plug(1);
  // A count of 1 is used up by the next lookup. The error must reach the caller unchanged, and the
  // lookup after that must find the camera again.
  camdriver::injectSetupFailure("SetupDiGetClassDevsA", ERROR_NOT_ENOUGH_MEMORY, 1);
  DWORD error = 0;
  EXPECT_TRUE(lookup(camdriver::kInterfaceClassD3k, &error).empty());
  EXPECT_EQ(error, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(lookup(camdriver::kInterfaceClassD3k).size(), 1u) << "one-shot";
}

}  // namespace
