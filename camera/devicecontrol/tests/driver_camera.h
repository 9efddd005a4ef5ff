#pragma once
// A camera object of a model on the simulated camera, opened through the model's real transport.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "camsim/frames.h"
#include "camsim/simulator.h"
#include "control_codes.h"
#include "driver_transport.h"
#include "fake_transport.h"
#include "picture_access.h"
#include "winsys/clock.h"

// The frame counter a picture of the simulated camera shows; 0 when it does not decode.
inline std::uint32_t frameCounter(const camsim::Bytes& jpeg) {
  camsim::Bytes rgb;
  int width = 0, height = 0;
  std::uint32_t counter = 0;
  if (!camsim::decodeJpeg(jpeg, &rgb, &width, &height)) return 0;
  if (!camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, &counter)) return 0;
  return counter;
}

// The transfer time-out of tests that wait for one.
constexpr DWORD kShortTransferTimeoutMs = 300;

struct PictureFault {
  const char* name;
  camsim::FaultKind kind;
  int chunk;
  std::int64_t sizeDelta;
  DWORD result;
};
inline void PrintTo(const PictureFault& fault, std::ostream* out) { *out << fault.name; }


// A camera of a model on the simulated camera, opened through its own transport.
class DriverCamera : public ::testing::Test {
protected:
  CCameraBase& open(WORD model, DWORD timeoutMs = AbstDevice::kTransferTimeoutMs) {
    simCamera = &sim.plug(model);
    record = std::make_unique<CDeviceInfo>(model);
    record->SetInterfaceGuid(*ModelInterfaceGuid(model));
    transport = makeDriverTransport(model, timeoutMs);
    camera = makeCamera(model, record.get(), transport.get());
    EXPECT_EQ(camera->Open(), 1);
    return *camera;
  }

  // Takes a picture: its bytes, or empty with the result in *result.
  camsim::Bytes picture(WORD model, int* result, LONG resolution = 0) {
    if (model == 2) {
      JpegPictureDataEx data{0, 0, resolution};
      *result = camera->Control(DEVCTL_M_GET_PICTURE, &data);
      return take(data.data, data.size, *result, [&] { camera->Control(DEVCTL_M_RELEASE_PICTURE, &data); });
    }
    JpegPictureData data{0, 0};
    *result = camera->Control(DEVCTL_L_GET_PICTURE, &data);
    return take(data.data, data.size, *result, [&] { camera->Control(DEVCTL_L_RELEASE_PICTURE, &data); });
  }

  // Takes a picture on models 1 and 2 with the fault injected: no picture, and the fault's result.
  void expectPictureFault(const PictureFault& c) {
    for (WORD model : {1, 2}) {
      SCOPED_TRACE(model);
      open(model, kShortTransferTimeoutMs);
      camsim::Fault fault(c.kind, camsim::FaultTarget::Command, 0x808E);
      fault.chunk = c.chunk;
      fault.sizeDelta = c.sizeDelta;
      fault.delayMs = 3000;
      simCamera->inject(fault);
      int result = 0;
      EXPECT_TRUE(picture(model, &result).empty());
      EXPECT_EQ(static_cast<DWORD>(result), c.result);
      EXPECT_EQ(record->GetLastError(), c.result);
      camera->Close();
      camera.reset();
    }
  }

  template <class Release>
  static camsim::Bytes take(DWORD token, LONG size, int result, Release release) {
    if (result <= 0) return {};
    DWORD available = 0;
    const BYTE* bytes = devctl::pictureBytes(token, &available);
    EXPECT_EQ(static_cast<LONG>(available), size);
    camsim::Bytes copy(bytes, bytes + available);
    release();
    return copy;
  }

  winsys::ManualClock clock;  // the pause after opening passes at once
  winsys::ScopedClock scopedClock{clock};
  camsim::Simulator sim;
  camsim::SimCamera* simCamera = nullptr;
  std::unique_ptr<CDeviceInfo> record;
  std::unique_ptr<AbstDevice> transport;
  std::unique_ptr<CCameraBase> camera;
};

