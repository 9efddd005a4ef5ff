// The whole road through the library's exports to the simulated camera: every command of every
// model, the versions, a hundred frames that decode and count up, and faults on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "control_codes.h"
#include "device_control.h"
#include "driver_camera.h"
#include "picture_access.h"
#include "winsys/clock.h"

namespace {

// The codes of one model family.
struct Codes {
  DWORD zoomTele, zoomWide, zoomStop, focusUp, focusDown, focusStop, irisOpen, irisClose, irisNormal, irisStop,
      autoFocus, getPicture, releasePicture;
};
constexpr Codes kCodesL = {DEVCTL_L_ZOOM_TELE, DEVCTL_L_ZOOM_WIDE,  DEVCTL_L_ZOOM_STOP,    DEVCTL_L_FOCUS_UP,
                           DEVCTL_L_FOCUS_DOWN, DEVCTL_L_FOCUS_STOP, DEVCTL_L_IRIS_OPEN,   DEVCTL_L_IRIS_CLOSE,
                           DEVCTL_L_IRIS_NORMAL, DEVCTL_L_IRIS_STOP, DEVCTL_L_AUTO_FOCUS, DEVCTL_L_GET_PICTURE,
                           DEVCTL_L_RELEASE_PICTURE};
constexpr Codes kCodesM = {DEVCTL_M_ZOOM_TELE, DEVCTL_M_ZOOM_WIDE,  DEVCTL_M_ZOOM_STOP,    DEVCTL_M_FOCUS_UP,
                           DEVCTL_M_FOCUS_DOWN, DEVCTL_M_FOCUS_STOP, DEVCTL_M_IRIS_OPEN,   DEVCTL_M_IRIS_CLOSE,
                           DEVCTL_M_IRIS_NORMAL, DEVCTL_M_IRIS_STOP, DEVCTL_M_AUTO_FOCUS, DEVCTL_M_GET_PICTURE,
                           DEVCTL_M_RELEASE_PICTURE};

// Every model plugged in, the process-wide controller, and the model's camera opened through it.
class ThroughTheExports : public ::testing::TestWithParam<WORD> {
protected:
  void SetUp() override {
    for (int model = 1; model <= 4; ++model) sims[model] = &sim.plug(model);
    ASSERT_EQ(1, CreateDeviceController(&control));
    ASSERT_EQ(0, control->Open(model()));
    camera = control->FindDevice(model());
    ASSERT_NE(nullptr, camera);
  }
  void TearDown() override {
    if (control) control->Close(model());
    ReleaseDeviceController(control);
  }

  WORD model() const { return GetParam(); }
  const Codes& codes() const { return model() == 2 ? kCodesM : kCodesL; }
  camsim::SimCamera& simCamera() { return *sims[model()]; }

  // Takes a picture and hands it back: the bytes (empty on failure), the result in *result.
  camsim::Bytes picture(int* result) {
    JpegPictureDataEx data{0, 0, 1};
    *result = camera->Control(codes().getPicture, &data);
    if (*result <= 0) return {};
    DWORD size = 0;
    const BYTE* bytes = devctl::pictureBytes(data.data, &size);
    camsim::Bytes copy(bytes, bytes + size);
    EXPECT_EQ(0, camera->Control(codes().releasePicture, &data));
    return copy;
  }

  winsys::ManualClock clock;  // the pause after a reset passes at once
  winsys::ScopedClock scopedClock{clock};
  camsim::Simulator sim;
  camsim::SimCamera* sims[5] = {};
  IDeviceControl* control = nullptr;
  IZamoDevice* camera = nullptr;
};

TEST_P(ThroughTheExports, CameraCommandsReachTheCamera) {
  const Codes& c = codes();
  struct Step {
    DWORD code;
    int zoom, focus, iris;
  };
  const Step steps[] = {{c.zoomTele, 1, 0, 0},  {c.zoomWide, 2, 0, 0},   {c.zoomStop, 0, 0, 0},
                        {c.focusUp, 0, 1, 0},   {c.focusDown, 0, 2, 0},  {c.focusStop, 0, 0, 0},
                        {c.irisOpen, 0, 0, 2},  {c.irisClose, 0, 0, 3},  {c.irisNormal, 0, 0, 5},
                        {c.irisStop, 0, 0, 4}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    EXPECT_EQ(0, camera->Control(step.code, nullptr));
    const camsim::CameraState state = simCamera().state();
    EXPECT_EQ(step.zoom, state.zoom);
    EXPECT_EQ(step.focus, state.focus);
    EXPECT_EQ(step.iris, state.iris);
  }
  EXPECT_EQ(0, camera->Control(c.autoFocus, nullptr));
  EXPECT_EQ(1, simCamera().state().autoFocus);

  const int resetsBefore = simCamera().state().resets;
  EXPECT_EQ(0, camera->Control(DEVCTL_USB_RESET, nullptr));
  EXPECT_EQ(resetsBefore + 1, simCamera().state().resets);
}

TEST_P(ThroughTheExports, NamesAndVersions) {
  ModelNameData name{};
  const std::u16string expected[] = {u"", u"D-3k / RW-07t", u"D-3kx", u"V20Q", u"V40Q"};
  EXPECT_EQ(static_cast<int>((expected[model()].size() + 1) * 2), camera->Control(DEVCTL_GET_MODEL_NAME, &name));
  EXPECT_EQ(expected[model()], std::u16string(name.name));
  EXPECT_EQ(model(), name.modelId);

  const std::u16string labels[] = {u"Camera Head", u"Camera Main", u"Camera Engine"};
  const std::u16string versions[] = {u"H 1.04", u"M 2.11", u"E 0.98"};
  for (WORD part = 1; part <= 3; ++part) {
    FirmwareVersionData data{};
    data.part = part;
    const int result = camera->Control(DEVCTL_GET_VERSION, &data);
    if (model() == 2) {
      EXPECT_EQ(labels[part - 1], std::u16string(data.label));
      EXPECT_EQ(versions[part - 1], std::u16string(data.version));
      EXPECT_EQ(14, result);
    } else {
      EXPECT_EQ(u"none", std::u16string(data.label));
      EXPECT_EQ(10, result);
    }
  }
  DriverVersionData driver{};
  EXPECT_EQ(0, camera->Control(DEVCTL_GET_DRIVER_VERSION, &driver));
  EXPECT_EQ(201, driver.build);
  DWORD state = 0;
  EXPECT_EQ(0, camera->Control(DEVCTL_GET_STATE, &state));
  EXPECT_EQ(1u, state);
}

TEST_P(ThroughTheExports, AHundredFramesDecodeAndCountUp) {
  std::uint32_t previous = 0;
  for (int i = 0; i < 100; ++i) {
    int result = 0;
    const camsim::Bytes jpeg = picture(&result);
    ASSERT_GT(result, 0) << "frame " << i;
    const std::uint32_t counter = frameCounter(jpeg);
    ASSERT_EQ(previous + 1, counter) << "frame " << i;
    previous = counter;
  }
}

TEST_P(ThroughTheExports, OpenAndCloseAgain) {
  EXPECT_EQ(DEVCTRL_E_NOT_FOUND, control->Open(model()));
  EXPECT_EQ(0, control->Close(model()));
  EXPECT_EQ(-1, control->Close(model()));
  EXPECT_EQ(nullptr, control->FindDevice(model()));
  ASSERT_EQ(0, control->Open(model()));
  camera = control->FindDevice(model());
  int result = 0;
  EXPECT_GT(frameCounter(picture(&result)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, ThroughTheExports, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

}  // namespace

namespace {

// Cameras still open when the library unloads are closed through transports that still exist (the
// sanitizer build fails this process otherwise).
// The process-wide controller keeps the cameras it opened until the library unloads at exit: a
// child process ends that way, so that the controller of the test program stays as it was.
TEST(UnloadWithOpenCameras, ClosesThemThroughTheirTransports) {
  const auto openAndExit = [] {
    {
      winsys::ManualClock clock;
      winsys::ScopedClock scopedClock(clock);
      camsim::Simulator sim;
      IDeviceControl* control = nullptr;
      CreateDeviceController(&control);
      for (WORD model : {1, 2}) sim.plug(model);
      for (WORD model : {1, 2}) {
        if (control->Open(model) != 0) std::exit(1);
      }
      ReleaseDeviceController(control);
    }
    std::exit(0);
  };
  EXPECT_EXIT(openAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
