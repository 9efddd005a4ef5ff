#pragma once
// A control over a scripted controller, and the calls the tests make on it.
#include <gtest/gtest.h>

#include "fake_controller.h"
#include "presenter_ctrl.h"

// The VARIANT a client passes: zeroed but for its value field.
inline VARIANT valueVariant(LONG value = 0) {
  VARIANT variant{};
  variant.lVal = value;
  return variant;
}
inline VARIANT bufferVariant(void* buffer) {
  VARIANT variant{};
  variant.byref = buffer;
  return variant;
}

class ControlRig {
 public:
  ControlRig() : control_(new CZM_ZozivoravIvuCtrl(module_, fake::bind(&controller_))) {}
  // A control whose controller reports this version.
  explicit ControlRig(LONG major, LONG minor, LONG build) {
    controller_.version[0] = major;
    controller_.version[1] = minor;
    controller_.version[2] = build;
    control_ = new CZM_ZozivoravIvuCtrl(module_, fake::bind(&controller_));
  }
  ControlRig(const ControlRig&) = delete;
  ControlRig& operator=(const ControlRig&) = delete;
  ~ControlRig() { control_->Release(); }

  CZM_ZozivoravIvuCtrl& control() { return *control_; }
  fake::Controller& controller() { return controller_; }
  fake::Camera& camera(WORD model) { return *controller_.camera(model); }
  com::ModuleCounter& module() { return module_; }

  // Connects a camera of the model and forgets what the connection asked of it.
  OLE_HANDLE connect(WORD model) {
    const LONG handle = control_->ConnectPresenter(model, 0);
    EXPECT_GT(handle, 0) << "model " << model;
    if (fake::Camera* camera = controller_.camera(model)) camera->clearLog();
    return static_cast<OLE_HANDLE>(handle);
  }
  LONG command(OLE_HANDLE handle, LONG cmdId, VARIANT& parameter) {
    return control_->CommandPresenter(handle, cmdId, &parameter);
  }
  LONG command(OLE_HANDLE handle, LONG cmdId) {
    VARIANT parameter = valueVariant();
    return command(handle, cmdId, parameter);
  }

 private:
  fake::Controller controller_;
  com::ModuleCounter module_;
  CZM_ZozivoravIvuCtrl* control_ = nullptr;
};
