// CommandPresenter: results of every kind of command, the control codes it sends, and what a failure
// does to the connection.
#include <functional>

#include "control_rig.h"

namespace {

// Only Null changes the call, by passing no VARIANT. Zeroed and Value both pass one made from the
// case's value, which is 0 in the Zeroed rows.
enum class Param { Null, Zeroed, Value };

// One command on a freshly connected camera: the script prepares the camera and may be empty, and
// the last three fields give the result, whether the handle survives and which control codes went
// out.
struct Case {
  const char* name;
  WORD model;
  std::function<void(fake::Camera::Script&)> script;
  LONG cmdId;
  Param param;
  LONG value;
  LONG expected;
  bool stillConnected;
  std::vector<DWORD> codes;  // what the camera was asked, in order
};

std::vector<BYTE> notJpeg() {
  std::vector<BYTE> bytes = fake::picture(480, 640);
  // A JPEG begins with the bytes FF D8. Changing the second one makes the scan refuse a picture
  // that is otherwise complete, with its size and token intact.
  bytes[1] = 0xD9;
  return bytes;
}

TEST(CommandPresenter, ResultsAndCameraCalls) {
  // Here the state query succeeds and answers 0, while in stateFails the query itself fails. The
  // control treats both as a lost camera.
  const auto unplugged = [](fake::Camera::Script& s) { s.state = 0; };
  const auto stateFails = [](fake::Camera::Script& s) { s.stateFails = true; };
  // In the expected results -87 is an invalid parameter, -2250 not connected, -1 a failed command
  // and 13 a picture that is no JPEG. An empty code list means the call was refused before the
  // camera was asked anything. Unknown ids also give -2250 but keep the connection, unlike a lost
  // camera.
  const Case cases[] = {
      {"picture", 1, nullptr, 100, Param::Zeroed, 0, 0, true, {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE}},
      {"picture of model 2", 2, nullptr, 100, Param::Zeroed, 0, 0, true, {DEVCTL_GET_STATE, DEVCTL_M_GET_PICTURE}},
      {"picture without Parameter", 1, nullptr, 100, Param::Null, 0, -87, true, {}},
      {"empty picture", 1, [](fake::Camera::Script& s) { s.pictureError = DEVERR_NO_PICTURE; }, 100, Param::Zeroed, 0,
       static_cast<LONG>(0x8000F002u), true, {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE}},
      {"picture of an unplugged camera", 1, unplugged, 100, Param::Zeroed, 0, -2250, false, {DEVCTL_GET_STATE}},
      {"picture when the state query fails", 3, stateFails, 100, Param::Zeroed, 0, -2250, false, {DEVCTL_GET_STATE}},
      {"picture transfer fails", 4, [](fake::Camera::Script& s) { s.pictureError = DEVERR_READ_TIMEOUT; }, 100,
       Param::Zeroed, 0, -2250, false, {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE}},
      {"picture that is no JPEG", 1, [](fake::Camera::Script& s) { s.picture = notJpeg(); }, 100, Param::Zeroed, 0, 13,
       true, {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE}},
      {"release without Parameter", 1, nullptr, 101, Param::Null, 0, -87, true, {}},
      {"release refused", 1, [](fake::Camera::Script& s) { s.releaseResult = int(DEVERR_INVALID_ARGUMENT); }, 101,
       Param::Value, 0x4711, -1, true, {DEVCTL_L_RELEASE_PICTURE}},
      {"release needs no connected camera", 2, unplugged, 101, Param::Value, 0x4711, 0, true,
       {DEVCTL_M_RELEASE_PICTURE}},
      {"mode 0", 2, nullptr, 104, Param::Value, 0, -87, true, {}},
      {"mode 4", 2, nullptr, 104, Param::Value, 4, -87, true, {}},
      {"mode without Parameter", 2, nullptr, 104, Param::Null, 0, -87, true, {}},
      {"model name without buffer address", 1, nullptr, 107, Param::Zeroed, 0, -87, true, {}},
      {"version without buffer address", 2, nullptr, 108, Param::Zeroed, 0, -87, true, {}},
      {"size without Parameter", 1, nullptr, 102, Param::Null, 0, -87, true, {}},
      {"zoom", 1, nullptr, 201, Param::Null, 0, 0, true, {DEVCTL_GET_STATE, DEVCTL_L_ZOOM_TELE}},
      {"zoom refused by the camera", 2, [](fake::Camera::Script& s) { s.commandResult = int(DEVERR_WRITE_FAILED); },
       201, Param::Null, 0, -1, true, {DEVCTL_GET_STATE, DEVCTL_M_ZOOM_TELE}},
      {"zoom of an unplugged camera", 3, unplugged, 200, Param::Null, 0, -2250, false, {DEVCTL_GET_STATE}},
      {"focus when the state query fails", 2, stateFails, 401, Param::Null, 0, -2250, false, {DEVCTL_GET_STATE}},
      {"command id 109", 1, nullptr, 109, Param::Zeroed, 0, -2250, true, {}},
      {"command id 203", 1, nullptr, 203, Param::Zeroed, 0, -2250, true, {}},
      {"command id 404", 1, nullptr, 404, Param::Zeroed, 0, -2250, true, {}},
      {"command id 99", 2, nullptr, 99, Param::Zeroed, 0, -2250, true, {}},
      {"command id -1", 2, nullptr, -1, Param::Zeroed, 0, -2250, true, {}},
  };
  for (const Case& c : cases) {
    // A new rig for each case, because some cases disconnect their camera and the close count must
    // start at zero.
    ControlRig rig;
    const OLE_HANDLE handle = rig.connect(c.model);
    fake::Camera& camera = rig.camera(c.model);
    if (c.script) camera.script(c.script);
    VARIANT parameter = valueVariant(c.value);
    const LONG result = rig.control().CommandPresenter(handle, c.cmdId, c.param == Param::Null ? nullptr : &parameter);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(camera.codes(), c.codes) << c.name;
    // A lost camera is disconnected: closed once and its handle gone.
    EXPECT_EQ(camera.closes(), c.stillConnected ? 0 : 1) << c.name;
    // This check comes last because a successful disconnection closes the camera itself and would
    // spoil the close count tested above.
    EXPECT_EQ(rig.control().DisconnectPresenter(handle) == TRUE, c.stillConnected) << c.name;
  }
}

// The codes of the camera commands, by command id, for models 1, 3, 4 and for model 2.
TEST(CommandPresenter, CameraCommandCodes) {
  struct Code {
    LONG cmdId;
    DWORD family;  // models 1, 3, 4
    DWORD d3kx;    // model 2
  };
  // The codes do not rise with the command ids: 302 ends in 09 and 303 in 08 for the models 1, 3
  // and 4. A code therefore has to be looked up and cannot be worked out from the id.
  const Code codes[] = {
      {200, 0x20004C03, 0x20004D04}, {201, 0x20004C04, 0x20004D05}, {202, 0x20004C05, 0x20004D06},
      {300, 0x20004C06, 0x20004D07}, {301, 0x20004C07, 0x20004D08}, {302, 0x20004C09, 0x20004D0A},
      {303, 0x20004C08, 0x20004D09}, {400, 0x20004C0D, 0x20004D0E}, {401, 0x20004C0B, 0x20004D0C},
      {402, 0x20004C0A, 0x20004D0B}, {403, 0x20004C0C, 0x20004D0D},
  };
  ControlRig rig;
  const WORD models[] = {1, 2, 3, 4};
  for (WORD model : models) {
    const OLE_HANDLE handle = rig.connect(model);
    for (const Code& code : codes) {
      // Drops the codes of the previous command, so that the comparison below sees one command
      // alone.
      rig.camera(model).clearLog();
      EXPECT_EQ(rig.command(handle, code.cmdId), 0) << code.cmdId;
      // The state query goes out first and the command follows it, chosen by model.
      const std::vector<DWORD> expected = {0x40044B01, model == 2 ? code.d3kx : code.family};
      EXPECT_EQ(rig.camera(model).codes(), expected) << "model " << model << ", command " << code.cmdId;
    }
  }
}

// Four kinds of handle without a connection must fail alike, and without disturbing the connection
// that remains.
TEST(CommandPresenter, HandlesThatNameNoConnection) {
  ControlRig rig;
  const OLE_HANDLE connected = rig.connect(1);
  const OLE_HANDLE disconnected = rig.connect(2);
  ASSERT_TRUE(rig.control().DisconnectPresenter(disconnected));
  // This handle loses its connection through the driver and not through DisconnectPresenter, so
  // CloseDriver must have taken it out of the list. Otherwise the lookups below would reach a
  // deleted camera.
  const OLE_HANDLE closed = rig.connect(3);
  ASSERT_TRUE(rig.control().CloseDriver(3));  // deletes the camera behind the handle
  struct Case {
    const char* name;
    OLE_HANDLE handle;
  };
  const Case cases[] = {
      {"never handed out", connected + 1000}, {"zero", 0}, {"disconnected", disconnected}, {"driver closed", closed}};
  for (const Case& c : cases) {
    // The handle is checked before the command is carried out, so each id gives the same answer,
    // including those that need no state query, such as 101 and 104.
    for (LONG cmdId : {100, 101, 102, 103, 104, 107, 108, 200, 403}) {
      VARIANT parameter = valueVariant(1);
      EXPECT_EQ(rig.command(c.handle, cmdId, parameter), PRESENTER_E_NOT_CONNECTED) << c.name << ", " << cmdId;
    }
    EXPECT_FALSE(rig.control().IsConnectPresenter(c.handle)) << c.name;
    EXPECT_FALSE(rig.control().DisconnectPresenter(c.handle)) << c.name;
  }
  // The failed calls must leave the valid connection alone, and the camera behind the disconnected
  // handle, whose driver is still open, must have received no command.
  EXPECT_TRUE(rig.control().IsConnectPresenter(connected));
  EXPECT_EQ(rig.camera(2).codes(), std::vector<DWORD>{});
}

// Two connections to one camera give the same handle and two entries in the list. Commands must
// reach the camera once, while each entry needs its own disconnection.
TEST(CommandPresenter, CameraConnectedTwiceIsCommandedOnce) {
  ControlRig rig;
  const OLE_HANDLE first = rig.connect(1);
  const OLE_HANDLE second = rig.connect(1);
  EXPECT_EQ(first, second) << "one camera, one handle";
  fake::Camera& camera = rig.camera(1);

  VARIANT picture = valueVariant();
  EXPECT_EQ(rig.command(first, PRESENTER_CMD_GET_PICTURE, picture), 0);
  // The caller's VARIANT holds one token, so a command sent once per entry would leave a picture
  // that nobody could give back.
  EXPECT_EQ(camera.picturesOut(), 1u) << "a second picture would never be released";
  EXPECT_EQ(rig.command(first, PRESENTER_CMD_RELEASE_PICTURE, picture), 0);
  EXPECT_EQ(camera.picturesOut(), 0u);
  EXPECT_EQ(rig.command(first, PRESENTER_CMD_ZOOM_TELE), 0);
  // Picture and zoom are each preceded by a state query, the release is not.
  const std::vector<DWORD> once = {DEVCTL_GET_STATE, DEVCTL_L_GET_PICTURE, DEVCTL_L_RELEASE_PICTURE, DEVCTL_GET_STATE,
                                   DEVCTL_L_ZOOM_TELE};
  EXPECT_EQ(camera.codes(), once);

  // Each disconnection takes one of the two entries.
  EXPECT_TRUE(rig.control().DisconnectPresenter(first));
  // One entry is left after the first disconnection, so the same handle still works.
  EXPECT_EQ(rig.command(first, PRESENTER_CMD_ZOOM_STOP), 0);
  EXPECT_TRUE(rig.control().DisconnectPresenter(first));
  EXPECT_FALSE(rig.control().DisconnectPresenter(first));
  EXPECT_EQ(rig.command(first, PRESENTER_CMD_ZOOM_STOP), PRESENTER_E_NOT_CONNECTED);
  // Each of the two successful disconnections closed the camera once. The third found no entry and
  // closed nothing.
  EXPECT_EQ(camera.closes(), 2);

  // A new connection after the last one left gets a new handle.
  EXPECT_NE(rig.connect(1), first);
}

// Follows the token of a picture the scan refuses: it must reach the caller in ulVal despite the
// error result, so that the caller can release the picture.
TEST(CommandPresenter, PictureTokenReachesTheCaller) {
  ControlRig rig;
  const OLE_HANDLE handle = rig.connect(4);
  rig.camera(4).script([](fake::Camera::Script& s) { s.picture = notJpeg(); });
  VARIANT parameter = valueVariant();
  parameter.vt = VT_BSTR;  // the type is neither read nor set
  ASSERT_EQ(rig.command(handle, PRESENTER_CMD_GET_PICTURE, parameter), PRESENTER_E_NOT_JPEG);
  EXPECT_EQ(parameter.vt, VT_BSTR);
  EXPECT_NE(parameter.ulVal, 0u) << "a picture that is no JPEG is still handed out";
  EXPECT_EQ(rig.camera(4).picturesOut(), 1u);
  // The same VARIANT goes back unchanged, since the release reads the token from the field where
  // the picture command put it.
  EXPECT_EQ(rig.command(handle, PRESENTER_CMD_RELEASE_PICTURE, parameter), 0);
  EXPECT_EQ(rig.camera(4).picturesOut(), 0u);
}

}  // namespace
