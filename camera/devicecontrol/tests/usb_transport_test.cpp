// The USB transports against the simulated camera: opening and closing, no camera, refused pipes,
// late and wrong-sized replies, driver requests, re-plugging.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camdriver/testing.h"
#include "camsim/simulator.h"
#include "control_codes.h"
#include "device_d3kx.h"
#include "driver_transport.h"
#include "device_guids.h"
#include "ioctl_codes.h"
#include "usb_device.h"
#include "winsys/errors.h"

namespace {

// Runs the transports of four models, and the UsbDevice of model 2 directly, against a simulated
// camera. A test typically plugs a camera, opens a record through the transport, injects a fault
// or unplugs, and then compares the return value, the record's last error and what the camera
// noted. Result and error are checked together because one return value can stand for several
// outcomes. A fault not marked lasting is spent by the first operation it matches, so the next one
// runs normally.
constexpr DWORD kShortTimeout = 300;

class UsbTransport : public ::testing::TestWithParam<WORD> {
protected:
  // The fixture owns the simulator, so it is built before the test body and outlives the Rig, a
  // local of that body.
  camsim::Simulator sim;
};

TEST_P(UsbTransport, OpensRunsACommandAndCloses) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  EXPECT_NE(rig.record.GetDevice(), nullptr);
  EXPECT_EQ(rig.record.GetDeviceInfoSet(), nullptr) << "the lookup set is released after the open";
  EXPECT_EQ(rig.record.GetLastError(), 0u);
  std::vector<BYTE> reply;
  // The result is the reply's byte count. Byte 8 of the reply repeats the command code, and the
  // camera's iris of 3 shows that the argument arrived too.
  EXPECT_EQ(rig.command(0xE2, 3, &reply), 32);
  EXPECT_EQ(reply[8], 0xE2);
  EXPECT_EQ(camera.state().iris, 3);
  EXPECT_EQ(rig.transport->Close(&rig.record), 1);
  EXPECT_EQ(rig.record.GetDevice(), nullptr);
  // Model 2 leaves an error behind even though its Close returned 1, so the last error after a
  // close does not tell whether the close worked.
  EXPECT_EQ(rig.record.GetLastError(), model == 2 ? DEVERR_OPEN_FAILED : 0u) << "the close results of both families";
  EXPECT_EQ(rig.command(0xE2, 3), -1) << "closed";
  EXPECT_EQ(rig.transport->Close(nullptr), 0);
}

TEST_P(UsbTransport, NoCameraPresent) {
  const WORD model = GetParam();
  Rig rig(model);
  EXPECT_EQ(rig.transport->Open(&rig.record), 0);
  EXPECT_EQ(rig.record.GetDevice(), nullptr);
  // With no camera the families fail with different errors, though Open returns 0 for both.
  EXPECT_EQ(rig.record.GetLastError(), model == 2 ? DEVERR_OPEN_FAILED : DEVERR_NO_INTERFACE);
  EXPECT_EQ(rig.record.GetDeviceInfoSet(), nullptr);
}

TEST_P(UsbTransport, RepliesOfTheWrongSize) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  struct Case {
    camsim::FaultKind kind;
    int bytes;
    DWORD error;
  };
  // A long reply and an empty one both return 0, and just the error separates them. A short reply
  // is no error: its 16 bytes are returned as the count, so a caller that needs all 32 must check
  // it.
  for (const Case& c : {Case{camsim::FaultKind::LongReply, 0, DEVERR_READ_FAILED},
                        Case{camsim::FaultKind::ShortReply, 16, 0}, Case{camsim::FaultKind::EmptyReply, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    camera.inject(camsim::Fault(c.kind, camsim::FaultTarget::Command, 0xE0));
    // Cleared for each case, so that the read failure of the long reply cannot show up in the two
    // cases after it, which expect 0.
    rig.record.SetLastError(0);
    EXPECT_EQ(rig.command(0xE0, 0), c.bytes);
    EXPECT_EQ(rig.record.GetLastError(), c.error);
  }
  rig.transport->Close(&rig.record);
}

TEST_P(UsbTransport, DriverRequests) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  DWORD state = 0;
  IoctlBuffers stateBuffers{nullptr, 0, &state, sizeof state};
  // For Ioctl 0 is the success value, unlike Open and Close, which return 1.
  EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, IOCTL_CAMERA_GET_STATE, &stateBuffers), 0);
  EXPECT_EQ(rig.record.GetLastError(), 0u);
  EXPECT_EQ(state, 1u);

  camera.inject(camsim::Fault(camsim::FaultKind::StateZero, camsim::FaultTarget::Request));
  state = 0;
  EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, IOCTL_CAMERA_GET_STATE, &stateBuffers), 0);
  EXPECT_EQ(state, 0u) << "state 0 while plugged";

  // A request without data still needs a buffers object with null pointers and zero sizes; a null
  // pointer in its place is refused with -1 below.
  IoctlBuffers none{nullptr, 0, nullptr, 0};
  EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, IOCTL_CAMERA_RESET, &none), 0);
  EXPECT_EQ(camera.state().resets, 1);
  EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, IOCTL_CAMERA_RESET, nullptr), -1);
  EXPECT_EQ(rig.record.GetLastError(), DEVERR_INVALID_ARGUMENT);

  const DWORD unknown = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x802, METHOD_BUFFERED, FILE_ANY_ACCESS);
  // Model 2 turns an unknown code down with -1. The other models return 0, the same as for a
  // success, so there the refusal shows just in the last error.
  if (model == 2) {
    EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, unknown, &none), -1);
    EXPECT_EQ(rig.record.GetLastError(), DEVERR_IOCTL_NOT_SUPPORTED);
  } else {
    EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, unknown, &none), 0);
    EXPECT_EQ(rig.record.GetLastError(), DEVERR_INVALID_ARGUMENT) << "the driver refused it";
  }
  rig.transport->Close(&rig.record);
}

TEST_P(UsbTransport, ACameraPluggedInAgainUnderANewPathOpensAgain) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  rig.transport->Close(&rig.record);
  const std::string before = camera.devicePath();
  camera.unplug();
  // The same record is used throughout: an open that fails while the camera is away must not keep
  // a later one from working.
  EXPECT_EQ(rig.transport->Open(&rig.record), 0);
  camera.plug();
  // Without a changed path the next open would succeed even with the old path, and the test would
  // prove nothing.
  ASSERT_NE(camera.devicePath(), before);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  EXPECT_EQ(rig.command(0xE1, 0), 32);
  rig.transport->Close(&rig.record);
}

TEST_P(UsbTransport, UnpluggedWhileOpen) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  camera.unplug();
  // The command fails at its write, so it gives -1 and a write error, not the 0 of a command whose
  // reply is missing.
  EXPECT_EQ(rig.command(0xE1, 0), -1);
  EXPECT_EQ(rig.record.GetLastError(), DEVERR_WRITE_FAILED);
  rig.transport->Close(&rig.record);
}

INSTANTIATE_TEST_SUITE_P(Models, UsbTransport, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<WORD>& info) {
                           return "model" + std::to_string(info.param);
                         });

TEST(D3kxTransport, ARefusedPictureReplyPipeClosesTheOthersAgain) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  // Lasting: the pipe open looks the device up once more before it gives up.
  camsim::Fault refuse(camsim::FaultKind::RefuseOpen);
  refuse.endpoint = "PIPE03";
  refuse.lasting = true;
  camera.inject(refuse);
  CDeviceD3kx transport;
  CDeviceInfo record(2);
  EXPECT_EQ(transport.Open(&record), 0);
  EXPECT_EQ(record.GetDevice(), nullptr);
  EXPECT_EQ(record.GetLastError(), DEVERR_OPEN_FAILED);
  // An open that fails partway must leave no pipe open, whichever pipe was refused.
  for (UsbPipe pipe : {UsbPipe::PIPE01, UsbPipe::PIPE02, UsbPipe::PIPE03, UsbPipe::PIPE04})
    EXPECT_EQ(transport.Device().IsPipeOpen(pipe), 0) << UsbPipeName(pipe);
  EXPECT_EQ(camera.log("PIPE02").size(), 0u);
  // A lasting fault stays until it is cleared, and would refuse the second open as well.
  camera.clearFaults();
  EXPECT_EQ(transport.Open(&record), 1);
  transport.Close(&record);
}

TEST(D3kxTransport, ResetOnlyACameraThatReportsItselfConnected) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  camera.inject(camsim::Fault(camsim::FaultKind::StateZero, camsim::FaultTarget::Request));
  EXPECT_EQ(device.Reset(), 0);
  EXPECT_EQ(camera.state().resets, 0);
  EXPECT_EQ(device.Reset(), 1);
  EXPECT_EQ(camera.state().resets, 1);
  std::vector<DWORD> requests;
  for (const camsim::LogEntry& entry : camera.log("control")) requests.push_back(entry.request);
  // The first Reset reads state 0 and stops there. The second reads state 1 and goes on to the
  // reset, which makes three requests in all.
  EXPECT_EQ(requests, (std::vector<DWORD>{IOCTL_CAMERA_GET_STATE, IOCTL_CAMERA_GET_STATE, IOCTL_CAMERA_RESET}));
  EXPECT_EQ(device.Query(), 1);
  EXPECT_EQ(camera.state().queries, 1);
}

TEST(D3kxTransport, TheDeviceSearchStopsAtItsBound) {
  camsim::Simulator sim;
  sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  // The lookup fails on every interface but never says the list ended.
  const int extra = 5;
  // The list's end is reported by another error, ERROR_NO_MORE_ITEMS, so with this one just the
  // search's own bound can stop it.
  camdriver::injectSetupFailure("SetupDiEnumDeviceInterfaces", ERROR_GEN_FAILURE,
                                static_cast<int>(UsbDevice::kMaxInterfaceSearch) + extra);
  char path[UsbDevice::kPathLength];
  EXPECT_EQ(device.FindDevicePath(path, sizeof path), 0);
  // Exactly the bound was used up: the failures left are the extra ones.
  HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_D3KX, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  // SetupDiEnumDeviceInterfaces fails when cbSize is not set, and the failures counted below would
  // then not be the injected ones.
  data.cbSize = sizeof data;
  for (int i = 0; i < extra; ++i) EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_D3KX, 0, &data));
  // This sixth call pins the bound: one search step fewer would leave 6 failures and make it fail,
  // one more would leave 4 and let the fifth call of the loop succeed.
  EXPECT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_D3KX, 0, &data));
  SetupDiDestroyDeviceInfoList(set);
  EXPECT_EQ(device.FindDevicePath(path, sizeof path), 1);
  EXPECT_EQ(std::string(path), sim.cameras()[0]->devicePath());
}

TEST(D3kxTransport, AStaleDevicePathIsLookedUpOnceMore) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  ASSERT_EQ(device.OpenPipe(UsbPipe::PIPE01), 1);
  // Closed before the camera goes, because OpenPipe returns 1 for a pipe that is already open and
  // would not try the path again.
  device.ClosePipe(UsbPipe::PIPE01);
  camera.unplug();
  camera.plug();
  // Plugging in again changed the device path, so this open succeeds just when the path found
  // earlier is given up and looked up anew.
  ASSERT_EQ(device.OpenPipe(UsbPipe::PIPE01), 1);
  device.ClosePipe(UsbPipe::PIPE01);
}

TEST(D3kxTransport, PipeResults) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  BYTE buffer[32];
  DWORD bytes = 0;
  EXPECT_EQ(device.ReadPipe(UsbPipe::PIPE01, buffer, 32, &bytes, kShortTimeout), PIPE_NOT_OPEN);
  ASSERT_EQ(device.OpenPipe(UsbPipe::PIPE01), 1);
  EXPECT_EQ(device.OpenPipe(UsbPipe::PIPE01), 1) << "an open pipe is not opened again";
  camera.unplug();
  // The pipe is still open on this side, so the result is a failure, distinct from both
  // PIPE_NOT_OPEN and PIPE_TIMEOUT.
  EXPECT_EQ(device.ReadPipe(UsbPipe::PIPE01, buffer, 32, &bytes, kShortTimeout), PIPE_FAILED);
}

}  // namespace
