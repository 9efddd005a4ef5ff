#include "device_controller.h"

// The camera list in the registry is not read yet: without a list given at construction the
// controller knows no installed camera.
int CDeviceControl::LoadDeviceList() {
  if (!installed_) installed_ = std::make_unique<CDeviceInfoList>();
  return installed_->Count();
}
