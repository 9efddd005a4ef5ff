// The control through IDispatch: members by id and by name, argument passing, the read-only count.
#include "com/dispatch_client.h"
#include "control_rig.h"

namespace {

// Lends the control without adding a reference, so the pointer is good only while the rig lives.
IDispatch* dispatchOf(ControlRig& rig) { return &rig.control(); }

TEST(DispatchInterface, NamesAndIds) {
  ControlRig rig;
  // The last row spells CommandPresenter in lower case and must still resolve to 7, because lookup
  // by name ignores case.
  const struct {
    const char16_t* name;
    DISPID id;
  } members[] = {
      {u"OpenDriver", 1},          {u"CloseDriver", 2},      {u"IsOpenDriver", 3},       {u"ConnectPresenter", 4},
      {u"DisconnectPresenter", 5}, {u"IsConnectPresenter", 6}, {u"CommandPresenter", 7}, {u"GetDriverVersion", 8},
      {u"IsSupportPresenter", 9},  {u"PresenterCount", 10},  {u"_PresenterCount", 0},    {u"commandpresenter", 7},
  };
  for (const auto& member : members) {
    // No member in the table has the id -99, so a lookup that leaves id untouched fails the
    // comparison below.
    DISPID id = -99;
    EXPECT_EQ(com::dispatchIdOf(dispatchOf(rig), member.name, id), S_OK);
    EXPECT_EQ(id, member.id);
  }
  DISPID id = 0;
  EXPECT_EQ(com::dispatchIdOf(dispatchOf(rig), u"TakePicture", id), DISP_E_UNKNOWNNAME);

  for (const IID& iid : {DIID_PresenterControl, IID_IDispatch, IID_IUnknown, IID_IControlWindow}) {
    void* asked = nullptr;
    ASSERT_EQ(dispatchOf(rig)->QueryInterface(iid, &asked), S_OK);
    // A successful QueryInterface adds a reference. Without this Release the control would outlive
    // the rig.
    static_cast<IUnknown*>(asked)->Release();
  }
  void* asked = nullptr;
  EXPECT_EQ(dispatchOf(rig)->QueryInterface(DIID_PresenterControlEvents, &asked), E_NOINTERFACE);
}

TEST(DispatchInterface, CallsByIdAndByName) {
  ControlRig rig;
  IDispatch* control = dispatchOf(rig);
  // Resolves the name anew on each call, then invokes the id found. It uses EXPECT rather than
  // ASSERT because a fatal assertion can only return from a void function, and this lambda returns
  // the result.
  auto call = [&](const char16_t* name, std::vector<com::DispatchArg> arguments) {
    DISPID id = 0;
    EXPECT_EQ(com::dispatchIdOf(control, name, id), S_OK) << com::toUtf8(name);
    com::Variant result;
    EXPECT_EQ(com::invoke(control, id, DISPATCH_METHOD, arguments, &result), S_OK) << com::toUtf8(name);
    return result;
  };

  com::Variant opened;
  ASSERT_EQ(com::invoke(control, DISPID_OPEN_DRIVER, DISPATCH_METHOD, {LONG{2}}, &opened), S_OK);
  // Over IDispatch a BOOL arrives as VT_BOOL, where true is VARIANT_TRUE (-1) and not TRUE (1).
  EXPECT_EQ(opened.vt, VT_BOOL);
  EXPECT_EQ(opened.boolVal, VARIANT_TRUE);
  EXPECT_EQ(call(u"IsOpenDriver", {LONG{2}}).boolVal, VARIANT_TRUE);
  // Model 1 is installed but was not opened, so the answer depends on the model and not on any
  // driver being open.
  EXPECT_EQ(call(u"IsOpenDriver", {LONG{1}}).boolVal, VARIANT_FALSE);

  const com::Variant handle = call(u"ConnectPresenter", {LONG{2}, LONG{0}});
  ASSERT_EQ(handle.vt, VT_I4);
  ASSERT_GT(handle.lVal, 0);
  EXPECT_EQ(call(u"IsConnectPresenter", {handle.lVal}).boolVal, VARIANT_TRUE);

  // The Parameter travels by reference: the picture token comes back in the caller's VARIANT.
  VARIANT picture = valueVariant();
  const com::Variant taken = call(u"CommandPresenter", {handle.lVal, LONG{PRESENTER_CMD_GET_PICTURE}, &picture});
  EXPECT_EQ(taken.lVal, 0);
  EXPECT_NE(picture.ulVal, 0u);
  // The VARIANT that received the token is passed back unchanged: the release finds the picture by
  // that token, and the camera's count of pictures out returns to 0.
  EXPECT_EQ(call(u"CommandPresenter", {handle.lVal, LONG{PRESENTER_CMD_RELEASE_PICTURE}, &picture}).lVal, 0);
  EXPECT_EQ(rig.camera(2).picturesOut(), 0u);
  // The cast gives the null pointer its type, so that it travels as a VARIANT* argument and not as
  // a number.
  EXPECT_EQ(call(u"CommandPresenter", {handle.lVal, LONG{PRESENTER_CMD_GET_PICTURE}, static_cast<VARIANT*>(nullptr)})
                .lVal,
            PRESENTER_E_INVALID_PARAMETER);
  // A plain number where the VARIANT* stands is the Parameter itself.
  EXPECT_EQ(call(u"CommandPresenter", {handle.lVal, LONG{PRESENTER_CMD_SET_PICTURE_MODE}, LONG{3}}).lVal, 0);
  VARIANT mode = valueVariant();
  // Reading the mode back proves that the plain 3 reached the control, and not just that the call
  // returned 0.
  EXPECT_EQ(call(u"CommandPresenter", {handle.lVal, LONG{PRESENTER_CMD_GET_PICTURE_MODE}, &mode}).lVal, 0);
  EXPECT_EQ(mode.lVal, 3);

  VARIANT build = valueVariant();
  // Index 3 asks for the build. The rig's controller reports 2, 0, 201, so the answer is 201;
  // index 0 below lies outside 1 to 3 and is refused.
  const com::Variant versionKnown = call(u"GetDriverVersion", {SHORT{3}, &build});
  EXPECT_EQ(versionKnown.boolVal, VARIANT_TRUE);
  EXPECT_EQ(build.lVal, 201);
  EXPECT_EQ(call(u"GetDriverVersion", {SHORT{0}, &build}).boolVal, VARIANT_FALSE);
  EXPECT_EQ(call(u"IsSupportPresenter", {LONG{4}}).boolVal, VARIANT_TRUE);

  EXPECT_EQ(call(u"DisconnectPresenter", {handle.lVal}).boolVal, VARIANT_TRUE);
  // The first disconnect ended the handle, so a second one has nothing to end.
  EXPECT_EQ(call(u"DisconnectPresenter", {handle.lVal}).boolVal, VARIANT_FALSE);
  // Disconnecting left the driver open, which is why there is still something to close.
  EXPECT_EQ(call(u"CloseDriver", {LONG{2}}).boolVal, VARIANT_TRUE);
}

TEST(DispatchInterface, PresenterCountIsReadOnly) {
  ControlRig rig;
  IDispatch* control = dispatchOf(rig);
  // Both ids reach the same count, so both must read alike and refuse the write alike. The 4 comes
  // from the fake controller's default list of installed models.
  for (DISPID id : {DISPID_PRESENTER_COUNT, DISPID_PRESENTER_COUNT_DEFAULT}) {
    com::Variant count;
    ASSERT_EQ(com::invoke(control, id, DISPATCH_PROPERTYGET, {}, &count), S_OK) << id;
    EXPECT_EQ(count.vt, VT_I4);
    EXPECT_EQ(count.lVal, 4);

    EXCEPINFO exception{};
    EXPECT_EQ(com::invoke(control, id, DISPATCH_PROPERTYPUT, {LONG{9}}, nullptr, &exception), DISP_E_EXCEPTION) << id;
    // DISP_E_EXCEPTION only says that the member failed; the actual error code travels in the
    // EXCEPINFO.
    EXPECT_EQ(exception.scode, CTL_E_SETNOTSUPPORTED) << id;
    // The EXCEPINFO may hold strings that the caller has to free.
    com::clearExcepInfo(exception);
  }
  com::Variant count;
  ASSERT_EQ(com::invoke(control, DISPID_PRESENTER_COUNT, DISPATCH_PROPERTYGET, {}, &count), S_OK);
  EXPECT_EQ(count.lVal, 4) << "unchanged";
}

TEST(DispatchInterface, RefusedCalls) {
  ControlRig rig;
  IDispatch* control = dispatchOf(rig);
  struct Case {
    const char* name;
    DISPID id;
    std::vector<com::DispatchArg> arguments;
    HRESULT expected;
  };
  // Each row breaks one rule: 11 is past the highest member id, ConnectPresenter gets one of its
  // two arguments, u"two" is no number, and 70000 exceeds 32767, the largest value of a SHORT
  // index.
  const Case cases[] = {
      {"unknown member", 11, {}, DISP_E_MEMBERNOTFOUND},
      {"missing argument", DISPID_CONNECT_PRESENTER, {LONG{1}}, DISP_E_BADPARAMCOUNT},
      {"text for a model id", DISPID_OPEN_DRIVER, {u"two"}, DISP_E_TYPEMISMATCH},
      {"index beyond 16 bits", DISPID_GET_DRIVER_VERSION, {LONG{70000}, LONG{0}}, DISP_E_OVERFLOW},
  };
  for (const Case& c : cases) {
    com::Variant result;
    EXPECT_EQ(com::invoke(control, c.id, DISPATCH_METHOD, c.arguments, &result), c.expected) << c.name;
  }
}

}  // namespace
