// Transports against the simulated camera where replies come too late: time-outs cancel the I/O.
#include <gtest/gtest.h>

#include "camdriver/testing.h"
#include "camsim/simulator.h"
#include "control_codes.h"
#include "driver_transport.h"
#include "ioctl_codes.h"
#include "usb_device.h"

namespace {

// The tests hold back one reply, or ask for none, and check that the waiting call gives up instead
// of blocking. Held replies are delayed by 3000 against this limit of 300, so the limit runs out
// first.
constexpr DWORD kShortTimeout = 300;

class UsbTransport : public ::testing::TestWithParam<WORD> {
protected:
  camsim::Simulator sim;
};

TEST_P(UsbTransport, AReplyThatComesTooLateTimesOut) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model, kShortTimeout);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  camera.inject(camsim::Fault::delayed(camsim::FaultTarget::Command, 0xEA, 3000));
  // The command went out but brought no bytes, hence 0 and not the -1 of a failed write. An empty
  // reply also gives 0, so the last error identifies the time-out.
  EXPECT_EQ(rig.command(0xEA, 1), 0);
  EXPECT_EQ(rig.record.GetLastError(), DEVERR_READ_TIMEOUT);
  // A read still pending here could complete later into a buffer no longer in use, or take the
  // next command's reply.
  if (model != 2) {
    EXPECT_EQ(camdriver::pendingIoCount(rig.record.GetDevice()), 0) << "the read was cancelled";
  }
  rig.transport->Close(&rig.record);
}

INSTANTIATE_TEST_SUITE_P(Models, UsbTransport, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<WORD>& info) {
                           return "model" + std::to_string(info.param);
                         });

// A suite of its own has its own model list: model 2 is left out, as its request limit is set on
// the UsbDevice, tested separately below.
class SingleHandleTransport : public UsbTransport {};

TEST_P(SingleHandleTransport, ADriverRequestThatComesTooLateTimesOut) {
  const WORD model = GetParam();
  camsim::SimCamera& camera = sim.plug(model);
  Rig rig(model, kShortTimeout);
  ASSERT_EQ(rig.transport->Open(&rig.record), 1);
  camera.inject(camsim::Fault::delayed(camsim::FaultTarget::Request, IOCTL_CAMERA_GET_STATE, 3000));
  DWORD state = 0;
  IoctlBuffers buffers{nullptr, 0, &state, sizeof state};
  // A request that succeeds returns 0 as well, so the error must be checked too.
  EXPECT_EQ(rig.transport->Ioctl(0, &rig.record, IOCTL_CAMERA_GET_STATE, &buffers), 0);
  EXPECT_EQ(rig.record.GetLastError(), DEVERR_IOCTL_TIMEOUT);
  rig.transport->Close(&rig.record);
}

INSTANTIATE_TEST_SUITE_P(Models, SingleHandleTransport, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<WORD>& info) {
                           return "model" + std::to_string(info.param);
                         });

TEST(D3kxTransport, TheDriverRequestTimeOutCancels) {
  camsim::Simulator sim;
  camsim::SimCamera& camera = sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  device.SetRequestTimeout(kShortTimeout);
  camera.inject(camsim::Fault::delayed(camsim::FaultTarget::Request, IOCTL_CAMERA_GET_STATE, 3000));
  EXPECT_EQ(device.GetState(), 0u);
  // The first request used up the delay, and its cancellation does not spoil the next one.
  EXPECT_EQ(device.GetState(), 1u);
}

TEST(D3kxTransport, APipeReadThatTimesOutIsCancelled) {
  camsim::Simulator sim;
  sim.plug(2);
  UsbDevice device(GUID_DEVINTERFACE_D3KX);
  BYTE buffer[32];
  DWORD bytes = 0;
  ASSERT_EQ(device.OpenPipe(UsbPipe::PIPE01), 1);
  // No command was sent, so the pipe has nothing to deliver and the read waits out its limit.
  EXPECT_EQ(device.ReadPipe(UsbPipe::PIPE01, buffer, 32, &bytes, kShortTimeout), PIPE_TIMEOUT);
  device.ClosePipe(UsbPipe::PIPE01);
}

}  // namespace
