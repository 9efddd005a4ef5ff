/*
 * Creates the presenter control in this process and turns typed calls into dispatch calls on it.
 * Create has to succeed before a call can reach the control, and DestroyWindow gives up control
 * and window together. Results come back through one helper that converts them to a long, with a
 * second on top of it for BOOL members.
 */
#include "zm_presenterwinctrl.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QWidget>

#include "com/activation.h"
#include "com/control_window.h"
#include "com/dispatch_client.h"
#include "presenter_control.h"

CZm_presenterwinctrl::CZm_presenterwinctrl() = default;

CZm_presenterwinctrl::~CZm_presenterwinctrl() { DestroyWindow(); }

bool CZm_presenterwinctrl::Create(const QString& windowName, QWidget* parent, UINT controlId) {
  // The former control goes first, so a Create that fails leaves no control at all, not the old
  // one.
  DestroyWindow();
  if (FAILED(CoCreateInstance(CLSID_PresenterControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              control_.outVoid()))) {
    control_.reset();
    return false;
  }
  com::ComPtr<IControlWindow> windowed;
  QWidget* window = nullptr;
  if (SUCCEEDED(control_.query(IID_IControlWindow, windowed)) &&
      SUCCEEDED(windowed->CreateControlWindow(parent, &window)) && window) {
    window->setObjectName(windowName);
    window->setProperty("controlId", controlId);
    window->setGeometry(0, 0, 0, 0);
    window->hide();
    window_ = window;
  }
  return true;
}

// The window is deleted before the control is released. Calling this twice is harmless, since
// deleting null does nothing, and both Create and the destructor rely on that.
void CZm_presenterwinctrl::DestroyWindow() {
  delete window_.data();  // null when its parent took it down already
  window_.clear();
  control_.reset();
}

LONG CZm_presenterwinctrl::call(DISPID member, const std::vector<com::DispatchArg>& arguments, LONG failure) {
  if (!control_) return failure;
  com::Variant result;
  if (FAILED(com::invoke(control_.get(), member, DISPATCH_METHOD, arguments, &result))) return failure;
  com::Variant asLong;
  // A result that cannot be converted to a long counts as a failed call.
  if (FAILED(VariantChangeType(&asLong, &result, 0, VT_I4))) return failure;
  return asLong.lVal;
}

BOOL CZm_presenterwinctrl::callBool(DISPID member, const std::vector<com::DispatchArg>& arguments) {
  // An automation true converts to the long -1, so the test is for non-zero and the answer is
  // brought to TRUE.
  return call(member, arguments, FALSE) != 0 ? TRUE : FALSE;
}

BOOL CZm_presenterwinctrl::OpenDriver(LONG model) { return callBool(DISPID_OPEN_DRIVER, {model}); }

BOOL CZm_presenterwinctrl::CloseDriver(LONG model) { return callBool(DISPID_CLOSE_DRIVER, {model}); }

LONG CZm_presenterwinctrl::ConnectPresenter(LONG model, LONG number) {
  return call(DISPID_CONNECT_PRESENTER, {model, number}, 0);
}

BOOL CZm_presenterwinctrl::DisconnectPresenter(LONG handle) {
  return callBool(DISPID_DISCONNECT_PRESENTER, {handle});
}

BOOL CZm_presenterwinctrl::IsConnectPresenter(LONG handle) {
  return callBool(DISPID_IS_CONNECT_PRESENTER, {handle});
}

LONG CZm_presenterwinctrl::CommandPresenter(LONG handle, LONG commandId, VARIANT* parameter) {
  return call(DISPID_COMMAND_PRESENTER, {handle, commandId, parameter}, PRESENTER_E_FAILED);
}
