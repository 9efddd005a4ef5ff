// The whole road as the player drives it: the registered control, created through the registry, over the
// real device controller and the simulated cameras of every model.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "camsim/simulator.h"
#include "com/activation.h"
#include "com/dispatch_client.h"
#include "com/init.h"
#include "picture_access.h"
#include "presenter_control.h"
#include "test_env.h"
#include "winsys/clock.h"

namespace {

// The control as an automation client sees it.
class PresenterClient {
 public:
  // Borrows the pointer without a reference of its own; the fixture's control_ has to outlive the
  // client.
  explicit PresenterClient(IDispatch* control) : control_(control) {}

  // True only for a VT_BOOL result holding VARIANT_TRUE; a result of another type reads as false.
  // A failed invocation is reported separately through the HRESULT check.
  bool call(DISPID id, const std::vector<com::DispatchArg>& arguments) {
    com::Variant result;
    EXPECT_EQ(com::invoke(control_, id, DISPATCH_METHOD, arguments, &result), S_OK) << id;
    return result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE;
  }
  LONG number(DISPID id, const std::vector<com::DispatchArg>& arguments) {
    com::Variant result;
    EXPECT_EQ(com::invoke(control_, id, DISPATCH_METHOD, arguments, &result), S_OK) << id;
    return result.lVal;
  }
  // Passes the address of the caller's variant, so the control writes its answer there. A
  // picture's token travels this way: GET_PICTURE stores it, and the same variant then goes to
  // RELEASE_PICTURE.
  LONG command(LONG handle, LONG cmdId, VARIANT& parameter) {
    return number(DISPID_COMMAND_PRESENTER, {handle, cmdId, &parameter});
  }
  LONG command(LONG handle, LONG cmdId) {
    VARIANT parameter{};
    return command(handle, cmdId, parameter);
  }
  std::u16string text(LONG handle, LONG cmdId) {
    // The constant counts bytes and a char16_t takes two, hence the halving. The control writes
    // through byref into this buffer; the zero fill makes the returned string empty if nothing was
    // written.
    char16_t buffer[kVersionTextBufferBytes / 2] = {};
    VARIANT parameter{};
    parameter.byref = buffer;
    EXPECT_EQ(command(handle, cmdId, parameter), 0) << cmdId;
    return buffer;
  }

 private:
  IDispatch* control_;
};

class SimulatedCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slot 0 stays null so that the model number is the index.
    for (int model = 1; model <= 4; ++model) cameras_[model] = &sim_.plug(model);
    // Registered through the module's own entry point; created through the registry as the player does.
    void* module = dlopen(testenv::libPath("ZM_ZozivoravIvu.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // Must stop here on failure, as the lookup and the call below need a loaded module.
    ASSERT_NE(module, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(module, "DllRegisterServer"));
    ASSERT_EQ(registerServer(), S_OK);
    // This handle served the registration alone. CoCreateInstance now has to find the server by
    // its class id, as it would for the player.
    dlclose(module);
    ASSERT_EQ(CoCreateInstance(CLSID_PresenterControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               control_.outVoid()),
              S_OK);
  }

  winsys::ManualClock clock_;  // opening a camera pauses; the pause need not be waited out here
  winsys::ScopedClock scopedClock_{clock_};
  camsim::Simulator sim_;
  camsim::SimCamera* cameras_[5] = {};
  com::ScopedInit init_;
  // Declared last and so destroyed first: the control is released while COM is still initialised
  // and the simulator and its cameras still exist.
  com::ComPtr<IDispatch> control_;
};

// For each model the order is open, connect, commands, disconnect, close. Disconnecting ends the
// handle and closing ends the driver, so each is checked after its own step.
TEST_F(SimulatedCamera, EveryModelFromOpenToClose) {
  PresenterClient client(control_.get());
  com::Variant count;
  ASSERT_EQ(com::invoke(control_.get(), DISPID_PRESENTER_COUNT, DISPATCH_PROPERTYGET, {}, &count), S_OK);
  EXPECT_EQ(count.lVal, 4);

  const std::u16string names[] = {u"", u"D-3k / RW-07t", u"D-3kx", u"V20Q", u"V40Q"};
  for (LONG model = 1; model <= 4; ++model) {
    SCOPED_TRACE(model);
    camsim::SimCamera& camera = *cameras_[model];
    EXPECT_TRUE(client.call(DISPID_IS_SUPPORT_PRESENTER, {model}));
    ASSERT_TRUE(client.call(DISPID_OPEN_DRIVER, {model}));
    EXPECT_TRUE(client.call(DISPID_IS_OPEN_DRIVER, {model}));
    const LONG handle = client.number(DISPID_CONNECT_PRESENTER, {model, LONG{0}});
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(client.call(DISPID_IS_CONNECT_PRESENTER, {handle}));
    VARIANT mode{};
    // Sent to all four models, but model 2 alone keeps it, which is why its expected dimensions
    // below come from entry 1 of its resolution table.
    mode.lVal = 1;
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_SET_PICTURE_MODE, mode), 0);

    EXPECT_EQ(client.text(handle, PRESENTER_CMD_GET_MODEL_NAME), names[model]);
    // Each query moves on to the next version text. Model 2 has three before the closing "none";
    // the other models answer "none" at once.
    if (model == 2) {
      EXPECT_EQ(client.text(handle, PRESENTER_CMD_GET_NEXT_VERSION), u"Camera Head H 1.04");
      EXPECT_EQ(client.text(handle, PRESENTER_CMD_GET_NEXT_VERSION), u"Camera Main M 2.11");
      EXPECT_EQ(client.text(handle, PRESENTER_CMD_GET_NEXT_VERSION), u"Camera Engine E 0.98");
    }
    EXPECT_EQ(client.text(handle, PRESENTER_CMD_GET_NEXT_VERSION), u"none");

    // Counts the frames taken by the loop: 100 pictures must cost exactly 100 frames, which also
    // shows that the size query after each picture is answered from the cache.
    const std::uint32_t framesBefore = camera.state().frames;
    for (int i = 0; i < 100; ++i) {
      VARIANT picture{};
      ASSERT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE, picture), 0) << "picture " << i;
      VARIANT size{};
      ASSERT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE_SIZE, size), 0);
      DWORD available = 0;
      // The variant holds a token, not an address. pictureBytes turns it into a pointer and the
      // number of readable bytes, which must equal the size the control reported.
      const BYTE* bytes = devctl::pictureBytes(picture.ulVal, &available);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(available, size.ulVal);
      EXPECT_EQ(std::memcmp(bytes, "\xFF\xD8", 2), 0);
      ASSERT_EQ(client.command(handle, PRESENTER_CMD_RELEASE_PICTURE, picture), 0);
      // The token is dead after the release, so the lookup answers null and a client must not keep
      // the pointer it got before.
      EXPECT_EQ(devctl::pictureBytes(picture.ulVal, &available), nullptr) << "released";
    }
    EXPECT_EQ(camera.state().frames - framesBefore, 100u);
    VARIANT height{}, width{};
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE_HEIGHT, height), 0);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE_WIDTH, width), 0);
    const int expectedWidth = model == 2 ? camsim::kD3kxResolutions[1].width : camera.config().width;
    const int expectedHeight = model == 2 ? camsim::kD3kxResolutions[1].height : camera.config().height;
    EXPECT_EQ(width.uiVal, expectedWidth);
    EXPECT_EQ(height.uiVal, expectedHeight);

    EXPECT_EQ(client.command(handle, PRESENTER_CMD_ZOOM_TELE), 0);
    EXPECT_EQ(camera.state().zoom, 1);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_ZOOM_STOP), 0);
    EXPECT_EQ(camera.state().zoom, 0);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_FOCUS_DOWN), 0);
    EXPECT_EQ(camera.state().focus, 2);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_FOCUS_STOP), 0);
    EXPECT_EQ(camera.state().focus, 0);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_AUTO_FOCUS), 0);
    EXPECT_EQ(camera.state().autoFocus, 1);

    EXPECT_TRUE(client.call(DISPID_DISCONNECT_PRESENTER, {handle}));
    EXPECT_FALSE(client.call(DISPID_IS_CONNECT_PRESENTER, {handle}));
    EXPECT_TRUE(client.call(DISPID_CLOSE_DRIVER, {model}));
    EXPECT_FALSE(client.call(DISPID_IS_OPEN_DRIVER, {model}));
  }
}

// After unplugging, the handle stops working: commands answer not connected and disconnecting
// returns false because no connection is left. The driver is separate and can still be closed.
TEST_F(SimulatedCamera, UnpluggedCameraIsDisconnected) {
  PresenterClient client(control_.get());
  // One model for each family of control codes: model 1 uses group 'L', model 2 group 'M'.
  for (LONG model : {LONG{1}, LONG{2}}) {
    SCOPED_TRACE(model);
    const LONG handle = client.number(DISPID_CONNECT_PRESENTER, {model, LONG{0}});
    ASSERT_GT(handle, 0);
    VARIANT picture{};
    // A good picture first shows that the connection worked, so the refusals below come from the
    // unplugging.
    ASSERT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE, picture), 0);
    ASSERT_EQ(client.command(handle, PRESENTER_CMD_RELEASE_PICTURE, picture), 0);

    // Unplugged with no picture outstanding, since the one above was already released.
    cameras_[model]->unplug();
    EXPECT_FALSE(client.call(DISPID_IS_CONNECT_PRESENTER, {handle}));
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_GET_PICTURE, picture), PRESENTER_E_NOT_CONNECTED);
    EXPECT_EQ(client.command(handle, PRESENTER_CMD_ZOOM_TELE), PRESENTER_E_NOT_CONNECTED) << "the handle is gone";
    EXPECT_FALSE(client.call(DISPID_DISCONNECT_PRESENTER, {handle}));
    EXPECT_TRUE(client.call(DISPID_CLOSE_DRIVER, {model}));
  }
}

}  // namespace
