#pragma once
// The player's wrapper of the presenter control: the control object, created in this process by its
// class id, with its window hidden inside the player's frame, and one call per dispatch member.
// Without a control (creation failed, or destroyed) every call answers failure: FALSE, a handle of 0,
// or PRESENTER_E_FAILED.
#include <QPointer>
#include <QString>

#include <vector>

#include "com/dispatch_client.h"
#include "com/unknown.h"
#include "com/variant.h"

class QWidget;

class CZm_presenterwinctrl {
public:
  CZm_presenterwinctrl();
  ~CZm_presenterwinctrl();
  CZm_presenterwinctrl(const CZm_presenterwinctrl&) = delete;
  CZm_presenterwinctrl& operator=(const CZm_presenterwinctrl&) = delete;

  // Creates the control and its invisible window (named windowName, child of parent, or top-level
  // when parent is null). False when the control cannot be created; a window that cannot be made (no
  // Qt application on this thread) leaves a working control without window.
  bool Create(const QString& windowName, QWidget* parent, UINT controlId);
  // Destroys the window and lets go of the control.
  void DestroyWindow();
  bool hasControl() const { return static_cast<bool>(control_); }
  QWidget* window() const { return window_.data(); }

  BOOL OpenDriver(LONG model);
  BOOL CloseDriver(LONG model);
  LONG ConnectPresenter(LONG model, LONG number);
  BOOL DisconnectPresenter(LONG handle);
  BOOL IsConnectPresenter(LONG handle);
  // parameter is passed by reference; the control uses only its value field.
  LONG CommandPresenter(LONG handle, LONG commandId, VARIANT* parameter);

private:
  // The member's result as a long; failure when there is no control or the call fails.
  LONG call(DISPID member, const std::vector<com::DispatchArg>& arguments, LONG failure);
  BOOL callBool(DISPID member, const std::vector<com::DispatchArg>& arguments);

  com::ComPtr<IDispatch> control_;
  QPointer<QWidget> window_;
};
