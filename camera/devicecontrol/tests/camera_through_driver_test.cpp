// Camera objects over the real transports and the simulated camera: pictures decode and carry the
// frame counter the camera sent; device faults end a picture with the camera's error codes.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "camsim/frames.h"
#include "camsim/simulator.h"
#include "control_codes.h"
#include "device_controller.h"
#include "device_d3kx.h"
#include "driver_transport.h"
#include "device_guids.h"
#include "driver_camera.h"
#include "jpeg_header.h"
#include "picture_access.h"
#include "winsys/clock.h"

namespace {

// Models with a host-side header send pictures without one, so the simulator must encode with the
// same tables and size the template declares. A difference of one byte fails here, before it can
// show up as a badly decoded picture.
TEST(FixedJpegHeader, TheCameraEncodesForTheHeaderTheHostBuildsIn) {
  const camsim::Bytes header = camsim::fixedHeader(1024, 768);
  EXPECT_EQ(header, camsim::Bytes(JpegHeaderTemplate.begin(), JpegHeaderTemplate.end()));
}

// Width and height are what the decoder must report. Model 2 runs twice, at resolution 0 (640 x
// 480) and 3 (1600 x 1200).
struct FrameCase {
  WORD model;
  LONG resolution;
  int width, height;
};

void PrintTo(const FrameCase& c, std::ostream* out) {
  *out << "model " << c.model << " resolution " << c.resolution;
}

class FramesThroughTheDriver : public DriverCamera, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FramesThroughTheDriver, DecodeAndCarryTheCameraCounter) {
  const FrameCase& c = GetParam();
  open(c.model);
  // The second round shows that a new picture arrives, not the first one again, and that the
  // camera still works after a complete transfer.
  for (std::uint32_t frame = 1; frame <= 2; ++frame) {
    int result = 0;
    const camsim::Bytes jpeg = picture(c.model, &result, c.resolution);
    ASSERT_GT(result, static_cast<int>(kJpegHeaderSize));
    EXPECT_EQ(static_cast<std::size_t>(result), jpeg.size());
    camsim::Bytes rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(camsim::decodeJpeg(jpeg, &rgb, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    std::uint32_t counter = 0;
    // The decoded rows are tightly packed, three bytes to a pixel, so the row length is width * 3.
    ASSERT_TRUE(camsim::readCounter(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, &counter));
    EXPECT_EQ(counter, simCamera->state().frames);
    EXPECT_EQ(counter, frame);

    QImage image;
    ASSERT_TRUE(image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG"));
    // readCounter expects three bytes per pixel, and Qt's JPEG loader may deliver another format.
    image = image.convertToFormat(QImage::Format_RGB888);
    std::uint32_t qtCounter = 0;
    // QImage aligns its rows to four bytes, so its own bytesPerLine is passed and not width * 3.
    ASSERT_TRUE(camsim::readCounter(image.constBits(), image.width(), image.height(),
                                    static_cast<std::size_t>(image.bytesPerLine()), &qtCounter));
    EXPECT_EQ(qtCounter, frame);
  }
  EXPECT_EQ(camera->Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Models, FramesThroughTheDriver,
                         ::testing::Values(FrameCase{1, 0, 1024, 768}, FrameCase{3, 0, 1024, 768},
                                           FrameCase{4, 0, 1280, 960}, FrameCase{2, 0, 640, 480},
                                           FrameCase{2, 3, 1600, 1200}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           // Test names must be unique and free of spaces and punctuation; the
                           // fifth case becomes model2_res3.
                           return "model" + std::to_string(info.param.model) + "_res" +
                                  std::to_string(info.param.resolution);
                         });

class PictureFaultsThroughTheDriver : public DriverCamera, public ::testing::WithParamInterface<PictureFault> {};

TEST_P(PictureFaultsThroughTheDriver, EndThePictureWithAnError) { expectPictureFault(GetParam()); }

// Only an announced size of zero counts as "no picture". The other five faults break a transfer
// that has begun or was announced wrongly, and end as a read failure.
INSTANTIATE_TEST_SUITE_P(
    Faults, PictureFaultsThroughTheDriver,
    ::testing::Values(PictureFault{"SizeZero", camsim::FaultKind::SizeZero, 0, 0, DEVERR_NO_PICTURE},
                      PictureFault{"SizeHuge", camsim::FaultKind::SizeHuge, 0, 0, DEVERR_READ_FAILED},
                      PictureFault{"SizeBelowTheData", camsim::FaultKind::SizeMismatch, 0, -100, DEVERR_READ_FAILED},
                      PictureFault{"ChunkShorterThanItsHeader", camsim::FaultKind::ChunkShort, 1, 0, DEVERR_READ_FAILED},
                      PictureFault{"ChunkLongerThan64KiB", camsim::FaultKind::ChunkLong, 0, 0, DEVERR_READ_FAILED},
                      PictureFault{"UnplugMidPicture", camsim::FaultKind::UnplugMidPicture, 1, 0, DEVERR_READ_FAILED}),
    [](const ::testing::TestParamInfo<PictureFault>& info) { return info.param.name; });

TEST_F(DriverCamera, StateZeroWhilePluggedAndAfterUnplugging) {
  open(3);
  // 7 is no state the camera reports, so a query that left the variable alone would be noticed.
  DWORD state = 7;
  EXPECT_EQ(camera->Control(DEVCTL_GET_STATE, &state), 0);
  EXPECT_EQ(state, 1u);
  // The request itself succeeds here: state 0 is an answer, not an error, and it is stored in the
  // record.
  simCamera->inject(camsim::Fault(camsim::FaultKind::StateZero, camsim::FaultTarget::Request));
  EXPECT_EQ(camera->Control(DEVCTL_GET_STATE, &state), 0);
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(record->GetState(), 0);
  simCamera->unplug();
  state = 7;
  // The result is ignored on purpose. The query may fail or answer 0 once the camera is gone; only
  // a state of 1 would be wrong.
  camera->Control(DEVCTL_GET_STATE, &state);
  EXPECT_NE(state, 1u) << "an unplugged camera never reports itself connected";
}

}  // namespace

namespace {

// The whole road: the simulated camera installs its driver entries and plugs in, the controller reads
// the registry list, opens each model through its transport and takes a picture.
TEST(ControllerOverTheDriver, OpensEveryPluggedModelFromTheRegistryList) {
  winsys::ManualClock clock;
  winsys::ScopedClock scopedClock(clock);
  camsim::Simulator sim;
  // All four are plugged in before the controller exists, so their registry entries are there
  // however early it reads the list.
  for (int model = 1; model <= 4; ++model) sim.plug(model);
  CDeviceControl control;
  EXPECT_EQ(control.GetInstalledCount(), 4);
  for (WORD model = 1; model <= 4; ++model) {
    SCOPED_TRACE(model);
    EXPECT_EQ(control.IsSupported(model), 1);
    // The controller's Open returns 0 on success, while a camera's own Open returns 1.
    ASSERT_EQ(control.Open(model), 0);
    IZamoDevice* camera = control.FindDevice(model);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetDeviceInfo()->GetState(), 1);
    int size = 0;
    DWORD token = 0;
    if (model == 2) {
      JpegPictureDataEx data{0, 0, 1};
      size = camera->Control(DEVCTL_M_GET_PICTURE, &data);
      // The token is saved before the release, which is given the same structure.
      token = data.data;
      EXPECT_EQ(camera->Control(DEVCTL_M_RELEASE_PICTURE, &data), 0);
    } else {
      JpegPictureData data{0, 0};
      size = camera->Control(DEVCTL_L_GET_PICTURE, &data);
      token = data.data;
      EXPECT_EQ(camera->Control(DEVCTL_L_RELEASE_PICTURE, &data), 0);
    }
    // 575 is the length of the host-side header, so a larger size means picture data came with it.
    EXPECT_GT(size, 575);
    EXPECT_NE(token, 0u);
  }
  EXPECT_EQ(control.CheckAll(), 4);
}

TEST(ControllerOverTheDriver, ACameraPluggedInAgainOpensAgain) {
  winsys::ManualClock clock;
  winsys::ScopedClock scopedClock(clock);
  camsim::Simulator sim;
  camsim::SimCamera& one = sim.plug(1);
  camsim::SimCamera& two = sim.plug(2);
  CDeviceControl control;
  ASSERT_EQ(control.Open(1), 0);
  ASSERT_EQ(control.Open(2), 0);
  one.unplug();
  two.unplug();
  // CheckAll returns the number of cameras still connected, here none, where the test above gets 4
  // with all plugged in.
  EXPECT_EQ(control.CheckAll(), 0) << "unplugged cameras report state 0 and are dropped";
  EXPECT_EQ(control.GetInstalledCount(), 2) << "their drivers stay installed";
  // An installed driver is not enough to open a model: its entry is still listed, but no device is
  // present.
  EXPECT_EQ(control.Open(1), DEVCTRL_E_NOT_FOUND);
  one.plug();
  two.plug();
  EXPECT_EQ(control.Open(1), 0);
  EXPECT_EQ(control.Open(2), 0);
  // Plugging in again reuses the existing entries, so the list does not grow to 4.
  EXPECT_EQ(control.GetInstalledCount(), 2);
}

}  // namespace
