// The controller: opening cameras by model on the installed-camera list, one camera per model,
// closing, whole-list operations, and the process-wide controller behind the exports.
#include <gtest/gtest.h>

#include <memory>

#include "device_controller.h"
#include "fake_transport.h"
#include "model_transports.h"
#include "winsys/clock.h"

namespace {

// Exercises the controller on hand-made lists of installed cameras, with a fake transport behind
// each of the four models. A test calls install to build the list and the controller, then opens,
// looks up, checks and closes cameras, and reads the effect from return values and from the calls
// the transports counted. Opening needs a record whose GUID is the interface class of its model,
// which is why the tables pair models with matching and wrong classes. The last test goes through
// the exported functions instead and uses neither the list nor the fakes.
struct Installed {
  WORD model;
  const GUID* guid;
};

class ControllerFixture : public ::testing::Test {
protected:
  // Replaces any earlier controller. The order of the records matters, because Open looks at the
  // first one of a model.
  void install(std::initializer_list<Installed> records) {
    auto list = std::make_unique<CDeviceInfoList>();
    for (const Installed& r : records) list->Add(new CDeviceInfo(r.model, r.guid));
    controller = std::make_unique<CDeviceControl>(std::move(list));
  }
  static const GUID* classOf(WORD model) { return ModelInterfaceGuid(model); }

  winsys::ManualClock clock;
  winsys::ScopedClock scopedClock{clock};
  // Indexed by model - 1, so transports[3] belongs to model 4.
  FakeTransport transports[4];
  ScopedModelTransport d3k{1, &transports[0]};
  ScopedModelTransport d3kx{2, &transports[1]};
  ScopedModelTransport v20q{3, &transports[2]};
  ScopedModelTransport v40q{4, &transports[3]};
  // Declared last and so destroyed first: cameras still open are closed while their transports and
  // the clock exist.
  std::unique_ptr<CDeviceControl> controller;
};

TEST_F(ControllerFixture, OpensTheInstalledModelOnceAndClosesIt) {
  install({{1, classOf(1)}, {4, classOf(4)}});
  EXPECT_EQ(0, controller->Open(4));
  IZamoDevice* camera = controller->FindDevice(4);
  ASSERT_NE(nullptr, camera);
  EXPECT_EQ(4, camera->GetModelId());
  EXPECT_EQ(1, camera->GetDeviceInfo()->GetState());

  EXPECT_EQ(DEVCTRL_E_NOT_FOUND, controller->Open(4)) << "one camera object per model";
  EXPECT_EQ(camera, controller->FindDevice(4));
  // The refused second Open did not reach the transport.
  EXPECT_EQ(1, transports[3].count("open"));

  EXPECT_EQ(0, controller->Close(4));
  EXPECT_EQ(nullptr, controller->FindDevice(4));
  EXPECT_EQ(1, transports[3].count("close"));
  EXPECT_EQ(-1, controller->Close(4));
}

TEST_F(ControllerFixture, OpenRefusesModelsWithoutAMatchingRecord) {
  const GUID other{1, 2, 3, {4}};
  // Model 1 carries the class of model 2, model 3 an unknown GUID, and model 7 has no camera class
  // of its own. Model 2 has no record at all, although its class appears in the list.
  install({{1, classOf(2)}, {3, &other}, {7, classOf(1)}});
  for (WORD model : {1, 2, 3, 7}) EXPECT_EQ(DEVCTRL_E_NOT_FOUND, controller->Open(model)) << model;
  EXPECT_EQ(0, controller->GetDevice(0) ? 1 : 0);
  // Counts records, whether or not they can be opened.
  EXPECT_EQ(3, controller->GetInstalledCount());
}

TEST_F(ControllerFixture, ACameraThatFailsToOpenIsNotKept) {
  install({{2, classOf(2)}});
  transports[1].openResult = 0;
  EXPECT_EQ(DEVCTRL_E_NOT_FOUND, controller->Open(2));
  EXPECT_EQ(nullptr, controller->FindDevice(2));
  transports[1].openResult = 1;
  // Succeeds only because the failed attempt left no camera object behind; a second Open of a
  // model that is kept is refused.
  EXPECT_EQ(0, controller->Open(2));
}

TEST_F(ControllerFixture, TheFirstRecordOfAModelIsUsed) {
  install({{3, classOf(1)}, {3, classOf(3)}});
  EXPECT_EQ(DEVCTRL_E_NOT_FOUND, controller->Open(3)) << "the first record carries the wrong class";
  EXPECT_EQ(1, controller->IsSupported(3)) << "but some record of the model matches";
}

TEST_F(ControllerFixture, SupportAndCountsComeFromTheList) {
  install({{1, classOf(1)}, {2, classOf(4)}, {9, classOf(1)}});
  EXPECT_EQ(1, controller->IsSupported(1));
  // The record pairs model 2 with the class of model 4, and so supports neither of them.
  EXPECT_EQ(0, controller->IsSupported(2));
  EXPECT_EQ(0, controller->IsSupported(4));
  EXPECT_EQ(0, controller->IsSupported(9));
  EXPECT_EQ(3, controller->GetInstalledCount());
}

TEST_F(ControllerFixture, CloseBeforeAnyListIsLoadedFails) {
  controller = std::make_unique<CDeviceControl>();
  EXPECT_EQ(-1, controller->Close(1));
}

TEST_F(ControllerFixture, OpenAllCheckAllAndCloseAll) {
  install({{1, classOf(1)}, {2, classOf(2)}, {3, classOf(3)}});
  EXPECT_EQ(3, controller->OpenAll());
  ASSERT_NE(nullptr, controller->GetDevice(2));
  // Indexes start at 0, so three open cameras end at index 2.
  EXPECT_EQ(nullptr, controller->GetDevice(3));

  transports[0].state = 0;  // the first camera was unplugged
  transports[2].ioctlError = DEVERR_IOCTL_TIMEOUT;  // the third does not answer
  // Returns how many cameras are left. The two that fail are dropped, and the survivor moves from
  // index 1 to index 0.
  EXPECT_EQ(1, controller->CheckAll());
  EXPECT_EQ(2, controller->GetDevice(0)->GetModelId());
  EXPECT_EQ(1, transports[1].count("ioctl:22200C")) << "the second camera was still examined";

  EXPECT_EQ(0, controller->CloseAll());
  EXPECT_EQ(nullptr, controller->GetDevice(0));
  EXPECT_EQ(1, transports[1].count("close"));
}

TEST_F(ControllerFixture, DestructionClosesEveryCamera) {
  install({{1, classOf(1)}, {4, classOf(4)}});
  ASSERT_EQ(2, controller->OpenAll());
  controller.reset();
  EXPECT_EQ(1, transports[0].count("close"));
  EXPECT_EQ(1, transports[3].count("close"));
}

TEST(DeviceControllerExports, HandOutOneControllerThatOutlivesItsRelease) {
  IDeviceControl* first = nullptr;
  IDeviceControl* second = nullptr;
  EXPECT_EQ(1, CreateDeviceController(&first));
  ASSERT_NE(nullptr, first);
  // The pointer stays usable after this call; the second Create hands out the same object.
  ReleaseDeviceController(first);
  EXPECT_EQ(1, CreateDeviceController(&second));
  EXPECT_EQ(first, second);

  LONG version[3] = {};
  first->GetVersion(version);
  EXPECT_EQ(2, version[0]);
  EXPECT_EQ(0, version[1]);
  EXPECT_EQ(201, version[2]);
  // A null array must be tolerated.
  first->GetVersion(nullptr);
}

}  // namespace
