// The library's two exports and its process-wide controller.
#include "device_controller.h"
#include "model_transports.h"

namespace {
CDeviceControl& processController() {
  // The transports are set up first so that they are destroyed after the controller, which closes
  // its cameras through them.
  static ModelTransports& transports = ModelTransports::instance();
  static CDeviceControl controller;
  (void)transports;
  return controller;
}
}  // namespace

extern "C" int CreateDeviceController(IDeviceControl** controller) {
  if (controller) *controller = &processController();
  return 1;
}

extern "C" void ReleaseDeviceController(IDeviceControl*) {}
