// Device files against the simulated camera: commands, driver requests, time-outs, cancellation,
// unplugging, refused opens and peers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "camdriver/device_root.h"
#include "camdriver/interface_classes.h"
#include "camdriver/seqpacket.h"
#include "camdriver/testing.h"
#include "camsim/simulator.h"
#include "io_helpers.h"
#include "test_env.h"
#include "test_env.h"

namespace {

using iotest::Op;
// Milliseconds. An answer that never comes fails the test after five seconds instead of hanging
// it.
constexpr DWORD kWait = 5000;

// The test framework builds a new fixture for each test, so every test starts with its own
// simulator and no cameras from an earlier one.
class DeviceIo : public ::testing::Test {
protected:
  camsim::Simulator sim;
};

TEST_F(DeviceIo, CommandPacketRoundTripOnEveryModel) {
  struct Case {
    int model;
    const char* writeTo;
    const char* readFrom;
  };
  // Model 2 takes commands on one pipe and answers on another; the other models use a single
  // endpoint for both directions.
  for (const Case& c : {Case{1, "LumaquilXRO", "LumaquilXRO"}, Case{2, "PIPE02", "PIPE01"},
                        Case{3, "LumaquilXRO", "LumaquilXRO"}, Case{4, "LumaquilXRO", "LumaquilXRO"}}) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& camera = sim.plug(c.model);
    HANDLE reader = iotest::open(camera.devicePath() + "\\" + c.readFrom);
    // Building a std::string makes this a comparison of text, not of pointers. When the names
    // match, one handle serves both directions.
    HANDLE writer = c.readFrom == std::string(c.writeTo) ? reader : iotest::open(camera.devicePath() + "\\" + c.writeTo);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    auto request = iotest::packet(0xE0, 1);
    const auto write = iotest::run(writer, Op::Write, request.data(), 32, kWait);
    EXPECT_TRUE(write.ok);
    EXPECT_EQ(write.bytes, 32u);
    std::vector<unsigned char> reply(32);
    const auto read = iotest::run(reader, Op::Read, reply.data(), 32, kWait);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, 32u);
    // The reply repeats the command code at byte 8, which ties it to the request just written.
    EXPECT_EQ(iotest::u32At(reply, 8), 0xE0u);
    EXPECT_EQ(camera.state().zoom, 1);
    const auto log = camera.log(c.writeTo);
    // Exactly one entry with the same 32 bytes shows that the packet was neither split, repeated
    // nor altered on its way.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].data, request);
    // A shared handle must be closed only once.
    if (writer != reader) CloseHandle(writer);
    CloseHandle(reader);
  }
}

TEST_F(DeviceIo, DriverRequestsOnTheDataChannelAndOnTheDevicePath) {
  camsim::SimCamera& one = sim.plug(1);
  camsim::SimCamera& two = sim.plug(2);
  struct Case {
    camsim::SimCamera* camera;
    std::string suffix;
  };
  // The two cases cover both ways in: a data channel of model 1 and the bare device path of model
  // 2. Either way the requests appear in the log of the control endpoint.
  for (const Case& c : {Case{&one, "\\LumaquilXRO"}, Case{&two, ""}}) {
    SCOPED_TRACE(c.camera->model());
    HANDLE file = iotest::open(c.camera->devicePath() + c.suffix);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // 7 is neither of the states expected below, so a request that leaves the buffer untouched is
    // noticed.
    DWORD state = 7;
    auto r = iotest::run(file, Op::Ioctl, &state, 4, kWait, camdriver::kRequestGetState);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, 4u);
    EXPECT_EQ(state, 1u);

    c.camera->inject(camsim::Fault(camsim::FaultKind::StateZero, camsim::FaultTarget::Request, camdriver::kRequestGetState));
    r = iotest::run(file, Op::Ioctl, &state, 4, kWait, camdriver::kRequestGetState);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(state, 0u) << "state 0 while plugged";

    r = iotest::run(file, Op::Ioctl, nullptr, 0, kWait, camdriver::kRequestReset);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(c.camera->state().resets, 1);

    std::vector<unsigned char> query(camdriver::kQueryAnswerSize);
    r = iotest::run(file, Op::Ioctl, query.data(), camdriver::kQueryAnswerSize, kWait, camdriver::kRequestQuery);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, camdriver::kQueryAnswerSize);

    // An unsupported request must fail with its own error and not time out.
    r = iotest::run(file, Op::Ioctl, &state, 4, kWait, 0x222010);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ERROR_INVALID_FUNCTION);

    const auto log = c.camera->log(camdriver::kControlEndpoint);
    // Two state requests, the reset, the query and the refused code make five, so a refused
    // request is logged too and the reset sits at index 2.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2].request, camdriver::kRequestReset);
    CloseHandle(file);
  }
}

TEST_F(DeviceIo, RepliesOfTheWrongLength) {
  camsim::SimCamera& camera = sim.plug(1);
  HANDLE file = iotest::open(camera.devicePath() + "\\LumaquilXRO");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  struct Case {
    camsim::FaultKind kind;
    bool ok;
    DWORD error;
    DWORD bytes;
  };
  // A reply that is too long fails but still fills the 32 bytes asked for, while a short or empty
  // one succeeds and is recognised only by its byte count of 16 or 0.
  for (const Case& c : {Case{camsim::FaultKind::LongReply, false, ERROR_MORE_DATA, 32},
                        Case{camsim::FaultKind::ShortReply, true, ERROR_SUCCESS, 16},
                        Case{camsim::FaultKind::EmptyReply, true, ERROR_SUCCESS, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The fault is tied to command 0xE2, the one written next. All cases share one handle, so the
    // failed read of the first must not spoil the later ones.
    camera.inject(camsim::Fault(c.kind, camsim::FaultTarget::Command, 0xE2));
    auto request = iotest::packet(0xE2, 4);
    ASSERT_TRUE(iotest::run(file, Op::Write, request.data(), 32, kWait).ok);
    std::vector<unsigned char> reply(32);
    const auto r = iotest::run(file, Op::Read, reply.data(), 32, kWait);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.bytes, c.bytes);
  }
  // Driver-request answers longer than asked fail the same way.
  camera.inject(camsim::Fault(camsim::FaultKind::LongReply, camsim::FaultTarget::Request, camdriver::kRequestGetState));
  DWORD state = 0;
  const auto r = iotest::run(file, Op::Ioctl, &state, 4, kWait, camdriver::kRequestGetState);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, ERROR_MORE_DATA);
  CloseHandle(file);
}

TEST_F(DeviceIo, UnpluggingFailsPendingAndNewIo) {
  camsim::SimCamera& camera = sim.plug(4);
  const std::string path = camera.devicePath() + "\\LumaquilXRO";
  HANDLE file = iotest::open(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Dropping the answer leaves the read below with nothing to complete it, so it is still pending
  // when the camera goes away.
  camera.inject(camsim::Fault(camsim::FaultKind::Drop, camsim::FaultTarget::Command));
  auto request = iotest::packet(0xE1, 0);
  ASSERT_TRUE(iotest::run(file, Op::Write, request.data(), 32, kWait).ok);
  OVERLAPPED overlapped{};
  // Manual reset: the event stays signalled after the wait, so fetching the result afterwards does
  // not depend on a second signal.
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<unsigned char> reply(32);
  DWORD bytes = 0;
  // reply and overlapped belong to the pending read from here on and have to stay alive until it
  // has completed.
  ASSERT_FALSE(ReadFile(file, reply.data(), 32, &bytes, &overlapped));
  camera.unplug();
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, kWait), WAIT_OBJECT_0);
  EXPECT_FALSE(GetOverlappedResult(file, &overlapped, &bytes, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  CloseHandle(overlapped.hEvent);

  // A handle that was open before the unplug reports a lost device, whereas opening the path again
  // reports that nothing is there.
  const auto write = iotest::run(file, Op::Write, request.data(), 32, kWait);
  EXPECT_FALSE(write.ok);
  EXPECT_EQ(write.error, ERROR_DEVICE_NOT_CONNECTED);
  CloseHandle(file);
  EXPECT_EQ(iotest::open(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceIo, APipeThatRefusesToOpen) {
  camsim::SimCamera& camera = sim.plug(2);
  camsim::Fault refuse{camsim::FaultKind::RefuseOpen};
  // Limits the refusal to one pipe, so PIPE01 of the same camera must still open.
  refuse.endpoint = "PIPE03";
  camera.inject(refuse);
  EXPECT_EQ(iotest::open(camera.devicePath() + "\\PIPE03"), INVALID_HANDLE_VALUE);
  // The device exists, so a refused open is a general failure and not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  HANDLE other = iotest::open(camera.devicePath() + "\\PIPE01");
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
  HANDLE again = iotest::open(camera.devicePath() + "\\PIPE03");
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "a one-shot refusal";
  CloseHandle(again);
}

TEST_F(DeviceIo, OnlyPathsOfDevicesBelowTheRootOpen) {
  camsim::SimCamera& camera = sim.plug(1);
  const std::string root = camdriver::deviceRoot();
  // The paths climb out of the device, name an unknown endpoint, lie outside the root, are the
  // root itself, go one level too deep, or sit in a sibling folder. For a root /r the last one
  // starts with /r2/, which a plain prefix comparison would accept.
  for (const std::string& path :
       {camera.devicePath() + "\\..\\..\\x", camera.devicePath() + "/NoSuchEndpoint", std::string("/etc/passwd"),
        root, camera.devicePath() + "\\LumaquilXRO\\more", root + "2/" + camera.devicePath().substr(root.size() + 1)}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(iotest::open(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
  const std::string controlOnly = camera.devicePath();
  HANDLE file = iotest::open(controlOnly);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char byte;
  EXPECT_FALSE(iotest::run(file, Op::Read, &byte, 1, kWait).ok) << "the device path itself takes driver requests only";
  CloseHandle(file);
}

// Runs fn in a child process as another user; returns its exit status.
template <class Fn>
int asOtherUser(Fn fn) {
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. Status 99 marks a failed switch, apart from the values fn returns.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    // _exit skips destructors and exit handlers, so the child does not tear down the simulator it
    // inherited from the parent.
    _exit(fn());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 98 stands for a child that did not exit normally, for example one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(DeviceIo, PeersOfAnotherUserAreRefused) {
  camsim::SimCamera& camera = sim.plug(1);
  {
    // The device side checks who connects.
    camdriver::setTrustedPeerUidForTesting(geteuid() + 1);
    // No second account is needed here: with the expected id one above its own, this very process
    // counts as foreign.
    EXPECT_EQ(iotest::open(camera.devicePath() + "\\LumaquilXRO"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    camdriver::resetTrustedPeerUidForTesting();
  }
  // The checks above run for any user; those below create files and processes under another id,
  // which only root can do.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";

  // A device of another user: the host refuses it.
  const std::string foreign = testing::TempDir() + "zamo-foreign-" + std::to_string(getpid());
  const testenv::ScopedOpenFolders reachable(testing::TempDir(), 0711);  // the test's own temporary folder
  std::filesystem::create_directory(foreign);
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t server = fork();
  if (server == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    camdriver::UniqueFd listener = camdriver::listenSeqPacket(foreign + "/sock");
    chmod((foreign + "/sock").c_str(), 0777);
    char byte = 1;
    // Sent only once the socket is listening, so the parent, blocked in its read, cannot connect
    // too early.
    if (write(ready[1], &byte, 1) != 1) _exit(97);
    // Accepting and then pausing keeps the connection open, so a refusal on the other side is not
    // caused by a server that has gone.
    camdriver::UniqueFd peer(accept(listener.get(), nullptr, nullptr));
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  DWORD error = 0;
  // Root is not held back by file permissions, so ERROR_ACCESS_DENIED here comes from comparing
  // the user ids after connecting.
  EXPECT_FALSE(camdriver::connectSeqPacket(foreign + "/sock", &error));
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  // The child pauses until a signal comes, so it is killed and then reaped.
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  std::filesystem::remove_all(foreign);

  // A host process of another user: the simulated camera refuses it.
  const std::string socketPath = camera.devicePath() + "/LumaquilXRO";
  // The folder and the socket are opened up so that the child's connect succeeds and the refusal
  // comes from the camera, not from the file system.
  const testenv::ScopedOpenFolders open(camera.devicePath(), 0755);
  chmod(socketPath.c_str(), 0777);
  const int refusedBefore = camera.state().refusedPeers;
  // Status 10 means that no connection came about, 11 that something other than an orderly close
  // was received, and 0 the expected close. The override set in the child changes only its own
  // copy of the memory.
  const int status = asOtherUser([&] {
    DWORD e = 0;
    camdriver::setTrustedPeerUidForTesting(0);  // the child trusts the camera's user
    camdriver::UniqueFd fd = camdriver::connectSeqPacket(socketPath, &e);
    if (!fd) return 10;
    char hello[8];
    return recv(fd.get(), hello, sizeof hello, 0) == 0 ? 0 : 11;  // closed without a hello
  });
  EXPECT_EQ(status, 0);
  // Exactly one more refusal shows that the camera itself turned the child away and counted it
  // once.
  EXPECT_EQ(camera.state().refusedPeers, refusedBefore + 1);
}

}  // namespace
