// Closing a camera while another thread is in the middle of a picture waits for the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "driver_camera.h"

namespace {

class CloseDuringAPicture : public DriverCamera, public ::testing::WithParamInterface<WORD> {};

TEST_P(CloseDuringAPicture, LetsThePictureFinish) {
  const WORD model = GetParam();
  open(model, 3000);
  camsim::Fault stall(camsim::FaultKind::Stall, camsim::FaultTarget::Command, 0x808E);
  stall.chunk = 1;
  stall.delayMs = 400;
  simCamera->inject(stall);
  simCamera->clearLog();

  int result = 0;
  camsim::Bytes jpeg;
  std::thread reader([&] { jpeg = picture(model, &result); });
  // Close once the picture request is out (the camera then stalls before its second chunk).
  const std::string requests = model == 2 ? "PIPE04" : "LumaquilXRO";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (simCamera->log(requests).empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(1, camera->Close());
  reader.join();

  ASSERT_GT(result, 0);
  EXPECT_EQ(simCamera->state().frames, frameCounter(jpeg));
  EXPECT_EQ(nullptr, record->GetDevice());
}

INSTANTIATE_TEST_SUITE_P(Models, CloseDuringAPicture, ::testing::Values(1, 2),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

}  // namespace
