// The members of _DZM_ZozivoravIvu by dispatch id and name.
#include "presenter_ctrl.h"

namespace {
using Table = com::DispatchTable<CZM_ZozivoravIvuCtrl>;
using Ctrl = CZM_ZozivoravIvuCtrl;
// A VARIANT passed by reference, so that what a member writes into it reaches the caller.
constexpr VARTYPE kVariantRef = VT_VARIANT | VT_BYREF;

// Handles travel as VT_I4 because the table declares them so. The cast keeps the bits, so a handle
// above 0x7FFFFFFF arrives as a negative LONG and comes out unchanged.
OLE_HANDLE handleArg(com::DispatchCall& call, UINT index) { return static_cast<OLE_HANDLE>(call.arg(index).lVal); }

// A member taking one model id and answering a BOOL.
Table::Function modelMember(BOOL (Ctrl::*member)(LONG)) {
  // The member pointer is captured by value, since the function outlives this call inside the
  // table. Comparing with FALSE turns the integer BOOL into a bool, matching the VT_BOOL declared
  // for these members.
  return [member](Ctrl& self, com::DispatchCall& call) {
    call.setResult((self.*member)(call.arg(0).lVal) != FALSE);
    return S_OK;
  };
}

// A member taking one connection handle and answering a BOOL.
Table::Function handleMember(BOOL (Ctrl::*member)(OLE_HANDLE)) {
  return [member](Ctrl& self, com::DispatchCall& call) {
    call.setResult((self.*member)(handleArg(call, 0)) != FALSE);
    return S_OK;
  };
}
}  // namespace

// The table is built at the first call and then shared by all controls. Initialisation of a local
// static is thread-safe, and no entry holds a control: each function gets its own as self.
const Table& CZM_ZozivoravIvuCtrl::dispatchTable() {
  static const Table members = [] {
    Table table("ZM_ZozivoravIvu Control");
    // One function serves both property ids below, so the two names cannot give different counts.
    auto count = [](Ctrl& self, com::DispatchCall& call) {
      call.setResult(self.GetPresenterCount());
      return S_OK;
    };
    table.method(DISPID_OPEN_DRIVER, "OpenDriver", VT_BOOL, {VT_I4}, modelMember(&Ctrl::OpenDriver))
        .method(DISPID_CLOSE_DRIVER, "CloseDriver", VT_BOOL, {VT_I4}, modelMember(&Ctrl::CloseDriver))
        .method(DISPID_IS_OPEN_DRIVER, "IsOpenDriver", VT_BOOL, {VT_I4}, modelMember(&Ctrl::IsOpenDriver))
        .method(DISPID_CONNECT_PRESENTER, "ConnectPresenter", VT_I4, {VT_I4, VT_I4},
                [](Ctrl& self, com::DispatchCall& call) {
                  // The second argument is passed on to keep the declared signature, but
                  // ConnectPresenter does not use it.
                  call.setResult(self.ConnectPresenter(call.arg(0).lVal, call.arg(1).lVal));
                  return S_OK;
                })
        .method(DISPID_DISCONNECT_PRESENTER, "DisconnectPresenter", VT_BOOL, {VT_I4},
                handleMember(&Ctrl::DisconnectPresenter))
        .method(DISPID_IS_CONNECT_PRESENTER, "IsConnectPresenter", VT_BOOL, {VT_I4},
                handleMember(&Ctrl::IsConnectPresenter))
        .method(DISPID_COMMAND_PRESENTER, "CommandPresenter", VT_I4, {VT_I4, VT_I4, kVariantRef},
                [](Ctrl& self, com::DispatchCall& call) {
                  // CommandPresenter itself decides whether a null parameter is acceptable,
                  // because that depends on the command.
                  call.setResult(self.CommandPresenter(handleArg(call, 0), call.arg(1).lVal, call.variantArg(2)));
                  return S_OK;
                })
        .method(DISPID_GET_DRIVER_VERSION, "GetDriverVersion", VT_BOOL, {VT_I2, kVariantRef},
                [](Ctrl& self, com::DispatchCall& call) {
                  // The index is declared VT_I2, so it is read from iVal and not from lVal as the
                  // ids are.
                  call.setResult(self.GetDriverVersion(call.arg(0).iVal, call.variantArg(1)) != FALSE);
                  return S_OK;
                })
        .method(DISPID_IS_SUPPORT_PRESENTER, "IsSupportPresenter", VT_BOOL, {VT_I4},
                modelMember(&Ctrl::IsSupportPresenter))
        .property(DISPID_PRESENTER_COUNT, "PresenterCount", VT_I4, count)
        .property(DISPID_PRESENTER_COUNT_DEFAULT, "_PresenterCount", VT_I4, count);
    return table;
  }();
  return members;
}
