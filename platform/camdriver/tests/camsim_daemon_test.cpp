// The camsim program: starts, plugs a camera of each model, lists them in the registry, answers its
// control interface and stops cleanly.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "camdriver/device_root.h"
#include "camdriver/interface_classes.h"
#include "camdriver/setupapi.h"
#include "camsim/control_server.h"
#include "io_helpers.h"
#include "test_env.h"
#include "winsys/registry.h"

extern char** environ;

namespace {

// Reads single bytes so that nothing after the newline is consumed. End of file or an error also
// ends the line, so a daemon that dies early yields a partial or empty string.
std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// The device path of the first present interface of a class, or "".
std::string firstDevicePath(const GUID& interfaceClass) {
  HDEVINFO set = SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return "";
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  std::string path;
  // Large enough for test paths without a sizing call; a longer path makes the detail call fail
  // and the result "".
  std::vector<char> buffer(1024);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  if (SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, 0, &data) &&
      SetupDiGetDeviceInterfaceDetailA(set, &data, detail, static_cast<DWORD>(buffer.size()), nullptr, nullptr))
    path = detail->DevicePath;
  SetupDiDestroyDeviceInfoList(set);
  return path;
}

// Returns -1 when the lookup itself fails, so a refused lookup cannot pass for "no devices". The
// count doubles as the next index: with two interfaces, indexes 0 and 1 succeed, 2 fails and the
// result is 2.
int presentCount(const GUID& interfaceClass) {
  HDEVINFO set = SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return -1;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  int count = 0;
  while (SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, count, &data)) ++count;
  SetupDiDestroyDeviceInfoList(set);
  return count;
}

// A missing value, a value of another type and one too long for the buffer all give "", so
// comparing with a non-empty expectation fails in each case.
std::string registryString(const std::string& subkey, const char* value) {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  const std::string key = "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model\\" + subkey;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return "";
  return buffer;
}

// Starts camsim with the given models plugged in and waits for its "ready" line; 0 on failure.
pid_t startCamsim(const std::string& control, const std::vector<int>& models) {
  int out[2];
  if (pipe(out) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string program = testenv::binPath("camsim");
  std::vector<std::string> args = {program, "--control", control};
  for (int model : models) args.insert(args.end(), {"--plug", std::to_string(model)});
  // argv points into the strings of args, so it is built only after the last argument is added;
  // growing args later could leave the pointers dangling. Models 1 and 2 give: --control, the
  // path, --plug 1 --plug 2.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Passing environ gives the daemon this test's settings, so both processes look at the same
  // device root.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading. Otherwise a daemon that
  // exits without a word would never produce end of file and readLine would block.
  close(out[1]);
  const std::string ready = spawned == 0 ? readLine(out[0]) : "";
  close(out[0]);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(spawned, 0) << program;
  EXPECT_EQ(ready, "ready " + control);
  return spawned == 0 ? pid : 0;
}

TEST(CamsimDaemon, PlugsEveryModelListsThemInTheRegistryAndStops) {
  const std::string control = testenv::testDirectory() + "/camsim-test.ctl";
  const pid_t pid = startCamsim(control, {1, 2, 3, 4});
  ASSERT_NE(pid, 0);

  HKEY list = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model", 0, KEY_READ, &list),
            ERROR_SUCCESS);
  std::vector<std::string> subkeys;
  char name[256];
  DWORD length = sizeof name;
  // length is both input and output: each call replaces the buffer size with the length of the
  // name, so it is reset before the next one.
  for (DWORD i = 0; RegEnumKeyExA(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, length = sizeof name)
    subkeys.push_back(name);
  RegCloseKey(list);
  ASSERT_EQ(subkeys.size(), 4u);
  for (int model = 1; model <= 4; ++model) {
    SCOPED_TRACE(model);
    const GUID& interfaceClass = *camdriver::interfaceClassOfModel(model);
    EXPECT_EQ(presentCount(interfaceClass), 1);
    bool listed = false;
    for (const std::string& subkey : subkeys) {
      // id starts at 0, which is none of the models 1 to 4, so a subkey without a readable ModelId
      // is passed over.
      DWORD id = 0, size = sizeof id;
      const std::string key = "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model\\" + subkey;
      RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "ModelId", RRF_RT_REG_DWORD, nullptr, &id, &size);
      if (id != static_cast<DWORD>(model)) continue;
      listed = true;
      EXPECT_EQ(registryString(subkey, "uuid"), winsys::guidToString(interfaceClass));
      EXPECT_FALSE(registryString(subkey, "Component").empty());
    }
    EXPECT_TRUE(listed);
  }

  // A command across processes: the daemon's camera answers and logs it.
  HANDLE file = iotest::open(firstDevicePath(camdriver::kInterfaceClassD3k) + "\\LumaquilXRO");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The argument 1 is the zoom that the "state 1" query further down must show, which proves that
  // the command reached the other process.
  auto request = iotest::packet(0xE0, 1);
  EXPECT_TRUE(iotest::run(file, iotest::Op::Write, request.data(), 32, 5000).ok);
  std::vector<unsigned char> reply(32);
  EXPECT_EQ(iotest::run(file, iotest::Op::Read, reply.data(), 32, 5000).bytes, 32u);
  CloseHandle(file);
  EXPECT_NE(camsim::ControlServer::send(control, "state 1").find(" zoom=1 "), std::string::npos);
  // Comparing a prefix from position 0 cannot throw, even on an empty answer; it just compares
  // unequal.
  EXPECT_EQ(camsim::ControlServer::send(control, "log 1 LumaquilXRO").compare(0, 4, "ok 1"), 0);

  const std::string listing = camsim::ControlServer::send(control, "list");
  EXPECT_EQ(listing.compare(0, 3, "ok\n"), 0) << listing;
  // Unplugging must empty the lookup for this class while the daemon keeps running, and replugging
  // must fill it again.
  EXPECT_EQ(camsim::ControlServer::send(control, "unplug 2"), "ok");
  EXPECT_EQ(presentCount(camdriver::kInterfaceClassD3kx), 0);
  EXPECT_EQ(camsim::ControlServer::send(control, "replug 2").compare(0, 3, "ok "), 0);
  EXPECT_EQ(presentCount(camdriver::kInterfaceClassD3kx), 1);
  EXPECT_EQ(camsim::ControlServer::send(control, "fault 1 delay cmd=0xE0 ms=10"), "ok");
  // Bad commands must be answered with an error and leave the daemon running, as the "stop" that
  // follows still needs an answer.
  EXPECT_EQ(camsim::ControlServer::send(control, "fault 1 explode").compare(0, 6, "error:"), 0);
  EXPECT_EQ(camsim::ControlServer::send(control, "plug 9").compare(0, 6, "error:"), 0);

  EXPECT_EQ(camsim::ControlServer::send(control, "stop"), "ok");
  int status = -1;
  // Waiting for the exit also reaps the child. The checks for leftover devices and the control
  // path come after it, so they cannot race with the daemon's cleanup.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int model = 1; model <= 4; ++model) EXPECT_EQ(presentCount(*camdriver::interfaceClassOfModel(model)), 0);
  EXPECT_FALSE(std::filesystem::exists(control));
}

TEST(CamsimDaemon, StopsOnSigterm) {
  const std::string control = testenv::testDirectory() + "/camsim-term.ctl";
  const pid_t pid = startCamsim(control, {2});
  ASSERT_NE(pid, 0);
  EXPECT_EQ(presentCount(camdriver::kInterfaceClassD3kx), 1);
  // startCamsim has already seen the "ready" line, so the signal does not arrive while the camera
  // is still being plugged in.
  kill(pid, SIGTERM);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Death by the signal's default action would make WIFEXITED false, so this requires the daemon
  // to handle SIGTERM and leave with status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The signal must clean up the device folder just as the "stop" command does.
  EXPECT_EQ(presentCount(camdriver::kInterfaceClassD3kx), 0);
}

}  // namespace
