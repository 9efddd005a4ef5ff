#pragma once
// A camera of any model on a scripted transport, with a manual clock so that opening does not wait.
#include <gtest/gtest.h>

#include <memory>

#include "fake_transport.h"
#include "winsys/clock.h"

class CameraFixture : public ::testing::Test {
protected:
  // Creates and opens a camera of the model; the transport's log starts empty afterwards.
  CCameraBase& openCamera(WORD modelId) {
    record = std::make_unique<CDeviceInfo>(modelId);
    camera = makeCamera(modelId, record.get(), &transport);
    EXPECT_EQ(1, camera->Open());
    transport.log.clear();
    return *camera;
  }

  // The expected request packet of a camera command.
  static Bytes request(DWORD commandCode, DWORD argument) {
    Bytes bytes(32, 0);
    bytes[4] = 0x18;
    for (int i = 0; i < 4; ++i) {
      bytes[8 + i] = static_cast<BYTE>(commandCode >> (8 * i));
      bytes[12 + i] = static_cast<BYTE>(argument >> (8 * i));
    }
    return bytes;
  }

  winsys::ManualClock clock;
  winsys::ScopedClock scopedClock{clock};
  FakeTransport transport;
  std::unique_ptr<CDeviceInfo> record;
  std::unique_ptr<CCameraBase> camera;
};
