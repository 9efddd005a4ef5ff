// The driver and connection members, the controller's version check, and a control without controller.
#include "control_rig.h"

namespace {

TEST(DriverMembers, OpenConnectDisconnectClose) {
  ControlRig rig;
  // The list may change after the control was made, because the fake controller reads it afresh at
  // each question.
  rig.controller().installed = {1, 2};
  CZM_ZozivoravIvuCtrl& control = rig.control();
  EXPECT_EQ(control.GetPresenterCount(), 2);
  EXPECT_TRUE(control.IsSupportPresenter(2));
  EXPECT_FALSE(control.IsSupportPresenter(3));
  // Cut to 16 bits, 0x10002 would be 2, an installed model, so this fails if the id is narrowed
  // before it is checked.
  EXPECT_FALSE(control.IsSupportPresenter(0x10002)) << "an id that does not fit 16 bits is no model";

  EXPECT_FALSE(control.IsOpenDriver(2));
  EXPECT_TRUE(control.OpenDriver(2));
  EXPECT_TRUE(control.IsOpenDriver(2));
  // The fake controller refuses a model that already has a camera with the same code as one that
  // is not installed.
  EXPECT_FALSE(control.OpenDriver(2)) << "already open";
  EXPECT_FALSE(control.OpenDriver(3)) << "not installed";

  // Connecting opens the camera once more.
  const LONG handle = control.ConnectPresenter(2, 0);
  ASSERT_GT(handle, 0);
  // One open comes from Controller::Open when the driver was opened, the second from the
  // connection.
  EXPECT_EQ(rig.camera(2).opens(), 2);
  EXPECT_TRUE(control.IsConnectPresenter(handle));
  rig.camera(2).script([](fake::Camera::Script& s) { s.state = 2; });
  EXPECT_FALSE(control.IsConnectPresenter(handle)) << "only state 1 counts as connected";
  rig.camera(2).script([](fake::Camera::Script& s) { s.state = 1; });

  EXPECT_TRUE(control.DisconnectPresenter(handle));
  // Read this count before CloseDriver: closing the model in the fake controller deletes the
  // camera, and rig.camera(2) would then dereference null.
  EXPECT_EQ(rig.camera(2).closes(), 1);
  EXPECT_FALSE(control.IsConnectPresenter(handle));
  EXPECT_TRUE(control.IsOpenDriver(2)) << "the driver stays open";
  EXPECT_TRUE(control.CloseDriver(2));
  EXPECT_FALSE(control.IsOpenDriver(2));
  EXPECT_FALSE(control.CloseDriver(2)) << "not open";
}

TEST(DriverMembers, ConnectOpensTheDriverWhenNeeded) {
  struct Case {
    const char* name;
    std::vector<WORD> installed;
    int cameraOpenResult;
    bool connected;
  };
  const Case cases[] = {
      {"installed", {4}, 1, true},
      {"not installed", {1}, 1, false},
      {"camera does not open", {4}, 0, false},
  };
  for (const Case& c : cases) {
    ControlRig rig;
    rig.controller().installed = c.installed;
    // This result applies only to the open inside Controller::Open, so the third row fails while
    // the driver is being opened and no camera is kept.
    rig.controller().cameraOpenResult = c.cameraOpenResult;
    const LONG handle = rig.control().ConnectPresenter(4, 0);
    // A refused connection must answer exactly 0, not a negative code. For a connected row this
    // line compares the handle with itself, and the next one does the checking.
    EXPECT_EQ(handle, c.connected ? handle : 0) << c.name;
    EXPECT_EQ(handle > 0, c.connected) << c.name;
  }

  // The driver is open but the camera refuses to open again.
  ControlRig rig;
  ASSERT_TRUE(rig.control().OpenDriver(3));
  // Controller::Open sets the camera's open result back to 1, so the refusal has to be scripted
  // after the driver is open.
  rig.camera(3).script([](fake::Camera::Script& s) { s.openResult = 0; });
  EXPECT_EQ(rig.control().ConnectPresenter(3, 0), 0);
}

TEST(DriverMembers, CloseDriverDropsEveryConnectionOfTheModel) {
  ControlRig rig;
  const OLE_HANDLE one = rig.connect(1);
  // A second connection to the same model, so that CloseDriver meets more than one.
  rig.connect(1);
  const OLE_HANDLE two = rig.connect(2);
  EXPECT_TRUE(rig.control().CloseDriver(1));
  // Controller::Close deletes the camera, so the command has to be refused before it reaches one.
  EXPECT_EQ(rig.command(one, PRESENTER_CMD_ZOOM_TELE), PRESENTER_E_NOT_CONNECTED);
  EXPECT_FALSE(rig.control().IsConnectPresenter(one));
  EXPECT_EQ(rig.command(two, PRESENTER_CMD_ZOOM_TELE), 0) << "other models stay connected";
}

TEST(DriverMembers, DriverVersionFromTheCache) {
  ControlRig rig;
  struct Case {
    SHORT index;
    BOOL answer;
    LONG value;
  };
  // Indexes 1 to 3 give 2, 0 and 201. The value starts at -7, which shows that a refused index
  // leaves the caller's VARIANT untouched.
  const Case cases[] = {{1, TRUE, 2}, {2, TRUE, 0}, {3, TRUE, 201}, {0, FALSE, -7}, {4, FALSE, -7}, {-1, FALSE, -7}};
  for (const Case& c : cases) {
    VARIANT value = valueVariant(-7);
    EXPECT_EQ(rig.control().GetDriverVersion(c.index, &value), c.answer) << c.index;
    EXPECT_EQ(value.lVal, c.value) << c.index;
  }
  // Index 1 is valid, so the refusal is due to the null pointer alone.
  EXPECT_FALSE(rig.control().GetDriverVersion(1, nullptr));
}

// Controllers older than 2.x.201 are refused; the control then answers as one without controller.
TEST(ControllerVersion, OldControllersAreRefused) {
  struct Case {
    LONG major, minor, build;
    bool accepted;
  };
  // A high build does not make up for a low major: 1.9.999 is refused, while 2.0.201 is just
  // enough. As an unsigned number -1 is 4294967295, hence above 2.
  const Case cases[] = {
      {2, 0, 201, true}, {2, 0, 200, false}, {1, 9, 999, false}, {3, 0, 201, true},
      {2, 7, 300, true}, {0, 0, 0, false},   {-1, 0, 201, true},  // compared unsigned
  };
  for (const Case& c : cases) {
    // The count of releases runs on through the whole process, so only differences from here mean
    // anything.
    const int releasesBefore = fake::releases();
    {
      ControlRig rig(c.major, c.minor, c.build);
      // A refused controller has already been given back once by the time the constructor returns;
      // an accepted one is still held.
      EXPECT_EQ(fake::releases() - releasesBefore, c.accepted ? 0 : 1) << c.major << "." << c.build;
      CZM_ZozivoravIvuCtrl& control = rig.control();
      EXPECT_EQ(control.OpenDriver(1) == TRUE, c.accepted) << c.major << "." << c.build;
      EXPECT_EQ(control.GetPresenterCount(), c.accepted ? 4 : PRESENTER_E_NO_CONTROLLER);
      VARIANT build = valueVariant();
      // Handle 1 was never handed out: OpenDriver opened the model but made no connection.
      EXPECT_EQ(control.CommandPresenter(1, PRESENTER_CMD_ZOOM_TELE, &build),
                c.accepted ? PRESENTER_E_NOT_CONNECTED : PRESENTER_E_NO_CONTROLLER);
      EXPECT_TRUE(control.GetDriverVersion(3, &build)) << "the reported version stays in the cache";
      EXPECT_EQ(build.lVal, c.build);
    }
    // The rig is gone here and its control with it. An accepted controller counts 0 + 1 = 1
    // release, a refused one 1 + 1 = 2.
    EXPECT_EQ(fake::releases() - releasesBefore, c.accepted ? 1 : 2) << "released again at the end";
  }
}

TEST(ControllerVersion, NoControllerAnswers) {
  com::ModuleCounter module;
  // ControlRig binds its own controller, so this control is made by hand and needs the Release at
  // the end. The binding's create call still returns 1 here but hands out null, so the control has
  // to look at the pointer.
  auto* control = new CZM_ZozivoravIvuCtrl(module, fake::bind(nullptr));
  EXPECT_FALSE(control->OpenDriver(1));
  EXPECT_FALSE(control->CloseDriver(1));
  EXPECT_FALSE(control->IsOpenDriver(1));
  EXPECT_FALSE(control->IsSupportPresenter(1));
  EXPECT_EQ(control->ConnectPresenter(1, 0), PRESENTER_E_NO_CONTROLLER);
  EXPECT_FALSE(control->DisconnectPresenter(1));
  EXPECT_FALSE(control->IsConnectPresenter(1));
  VARIANT parameter = valueVariant();
  EXPECT_EQ(control->CommandPresenter(1, PRESENTER_CMD_GET_PICTURE, &parameter), PRESENTER_E_NO_CONTROLLER);
  // The missing controller is reported even when the Parameter is null.
  EXPECT_EQ(control->CommandPresenter(1, 999, nullptr), PRESENTER_E_NO_CONTROLLER);
  EXPECT_EQ(control->GetPresenterCount(), PRESENTER_E_NO_CONTROLLER);
  // The version cache still answers a valid index; with no controller to report a version, its
  // value is 0.
  EXPECT_TRUE(control->GetDriverVersion(1, &parameter));
  EXPECT_EQ(parameter.lVal, 0);
  control->Release();
}

}  // namespace
