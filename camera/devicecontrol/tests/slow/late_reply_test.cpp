// A reply that comes after its command gave up is not taken for the answer to the next request.
#include <gtest/gtest.h>

#include "driver_camera.h"

namespace {

class LateReply : public DriverCamera, public ::testing::WithParamInterface<WORD> {};

TEST_P(LateReply, IsDroppedWithTheOldChannel) {
  const WORD model = GetParam();
  // The short time-out is for the zoom only: the opening, the reopen after the zoom and the next
  // commands get the usual one, so that a loaded machine does not fail them.
  open(model);
  setTransferTimeout(*transport, kShortTransferTimeoutMs);
  // Far later than the time-out, so that a reader descheduled for a while on a loaded machine still
  // starts its wait long before the reply.
  simCamera->inject(camsim::Fault::delayed(camsim::FaultTarget::Command, 0xE0, 2000));
  const DWORD zoomTele = model == 2 ? DEVCTL_M_ZOOM_TELE : DEVCTL_L_ZOOM_TELE;
  EXPECT_EQ(devctl::asResult(DEVERR_READ_FAILED), camera->Control(zoomTele, nullptr));
  setTransferTimeout(*transport, AbstDevice::kTransferTimeoutMs);

  if (model == 2) {
    // Model 2 answers commands on their own pipe: the next command must not read the late reply.
    ModelNameData name{};
    EXPECT_EQ(12, camera->Control(DEVCTL_GET_MODEL_NAME, &name));
    EXPECT_EQ(std::u16string(u"D-3kx"), std::u16string(name.name));
  }
  int result = 0;
  const camsim::Bytes jpeg = picture(model, &result);
  ASSERT_GT(result, 0);
  EXPECT_EQ(simCamera->state().frames, frameCounter(jpeg));
}

INSTANTIATE_TEST_SUITE_P(Models, LateReply, ::testing::Values(1, 2),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

}  // namespace
