// Through the driver to the simulated camera: a transfer that went wrong leaves nothing behind that
// the next request could mistake for its answer, resets are reported as they happened, and two
// threads never mix their packets.
#include <atomic>
#include <thread>

#include "driver_camera.h"

namespace {

struct LeftOver {
  const char* name;
  WORD model;
  camsim::FaultKind kind;
  int chunk;
  std::int64_t sizeDelta;
  DWORD result = DEVERR_READ_FAILED;
  // Faults that end in waiting for data that never comes use a short transfer time-out.
  DWORD timeoutMs = AbstDevice::kTransferTimeoutMs;
};
void PrintTo(const LeftOver& c, std::ostream* os) { *os << c.name; }

// Far more than any picture of the simulated camera, far less than the sizes a faulty camera announces.
constexpr std::size_t kHeapBound = 16u << 20;

class AfterARefusedPicture : public DriverCamera, public ::testing::WithParamInterface<LeftOver> {};

TEST_P(AfterARefusedPicture, TheNextPictureIsWhole) {
  const LeftOver& c = GetParam();
  open(c.model, c.timeoutMs);
  camsim::Fault fault(c.kind, camsim::FaultTarget::Command, 0x808E);
  fault.chunk = c.chunk;
  fault.sizeDelta = c.sizeDelta;
  simCamera->inject(fault);
  int result = 0;
  ASSERT_TRUE(picture(c.model, &result).empty());
  ASSERT_EQ(devctl::asResult(c.result), result);
  EXPECT_LT(camera->GetHeap().PeakBytes(), kHeapBound) << "memory is taken for what arrived, not what was announced";

  simCamera->plug();  // a camera unplugged by the fault comes back; a plugged one stays as it is
  setTransferTimeout(*transport, AbstDevice::kTransferTimeoutMs);
  for (int i = 0; i < 2; ++i) {
    const camsim::Bytes jpeg = picture(c.model, &result, 3);
    ASSERT_GT(result, 0) << i;
    EXPECT_EQ(simCamera->state().frames, frameCounter(jpeg)) << i;
  }
  EXPECT_EQ(1, record->GetState());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AfterARefusedPicture,
    ::testing::Values(LeftOver{"Model4ShortReply", 4, camsim::FaultKind::ShortReply, 0, 0},
                      LeftOver{"Model1ChunkShort", 1, camsim::FaultKind::ChunkShort, 0, 0},
                      LeftOver{"Model2ChunkShort", 2, camsim::FaultKind::ChunkShort, 1, 0},
                      LeftOver{"Model4ChunkShort", 4, camsim::FaultKind::ChunkShort, 0, 0},
                      LeftOver{"Model2ChunkLong", 2, camsim::FaultKind::ChunkLong, 0, 0},
                      LeftOver{"Model1SizeZero", 1, camsim::FaultKind::SizeZero, 0, 0, DEVERR_NO_PICTURE},
                      LeftOver{"Model2SizeZero", 2, camsim::FaultKind::SizeZero, 0, 0, DEVERR_NO_PICTURE},
                      LeftOver{"Model1SizeHuge", 1, camsim::FaultKind::SizeHuge, 0, 0},
                      LeftOver{"Model2SizeHuge", 2, camsim::FaultKind::SizeHuge, 0, 0, DEVERR_READ_FAILED,
                               kShortTransferTimeoutMs},
                      LeftOver{"Model1SizeBelowTheData", 1, camsim::FaultKind::SizeMismatch, 0, -100},
                      LeftOver{"Model2SizeBelowTheData", 2, camsim::FaultKind::SizeMismatch, 0, -100},
                      LeftOver{"Model1Unplug", 1, camsim::FaultKind::UnplugMidPicture, 1, 0},
                      LeftOver{"Model2Unplug", 2, camsim::FaultKind::UnplugMidPicture, 1, 0}),
    [](const ::testing::TestParamInfo<LeftOver>& info) { return std::string(info.param.name); });

TEST_F(DriverCamera, AResetOfACameraThatReportsItselfGoneIsNoSuccess) {
  for (WORD model : {1, 2}) {
    SCOPED_TRACE(model);
    open(model);
    const int resets = simCamera->state().resets;
    camsim::Fault gone(camsim::FaultKind::StateZero, camsim::FaultTarget::Request);
    gone.lasting = true;
    simCamera->inject(gone);
    if (model == 2) {
      EXPECT_EQ(devctl::asResult(DEVERR_INVALID_ARGUMENT), camera->Control(DEVCTL_USB_RESET, nullptr));
      EXPECT_EQ(resets, simCamera->state().resets);
    } else {
      // Models 1, 3 and 4 send the reset on their device file whatever the state says.
      EXPECT_EQ(0, camera->Control(DEVCTL_USB_RESET, nullptr));
      EXPECT_EQ(resets + 1, simCamera->state().resets);
    }
    simCamera->clearFaults();
    EXPECT_EQ(0, camera->Control(DEVCTL_USB_RESET, nullptr));
    camera->Close();
    camera.reset();
  }
}

class TwoThreads : public DriverCamera, public ::testing::WithParamInterface<WORD> {};

TEST_P(TwoThreads, NeverMixTheirPackets) {
  const WORD model = GetParam();
  open(model);
  const DWORD zoomTele = model == 2 ? DEVCTL_M_ZOOM_TELE : DEVCTL_L_ZOOM_TELE;
  const DWORD zoomStop = model == 2 ? DEVCTL_M_ZOOM_STOP : DEVCTL_L_ZOOM_STOP;
  constexpr int kRounds = 40;
  std::atomic<int> failedCommands{0};
  std::thread commands([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (camera->Control(i % 2 ? zoomStop : zoomTele, nullptr) != 0) ++failedCommands;
    }
  });
  std::uint32_t previous = 0;
  int badFrames = 0;
  for (int i = 0; i < kRounds; ++i) {
    int result = 0;
    const std::uint32_t counter = frameCounter(picture(model, &result));
    if (counter != previous + 1) ++badFrames;
    previous = counter;
  }
  commands.join();

  EXPECT_EQ(0, failedCommands.load());
  EXPECT_EQ(0, badFrames);
  EXPECT_EQ(0, simCamera->state().zoom) << "the last zoom command was the stop";
}

INSTANTIATE_TEST_SUITE_P(Models, TwoThreads, ::testing::Values(1, 2),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

}  // namespace
