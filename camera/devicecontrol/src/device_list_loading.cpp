#include <new>

#include "device_controller.h"

// The installed-camera list is read from the registry once; a load that runs out of memory leaves no
// list, so that the next call that needs one loads it again.
int CDeviceControl::LoadDeviceList() {
  if (installed_) return installed_->Count();
  try {
    installed_ = std::make_unique<CDeviceInfoList>();
    return LoadDeviceInfoList(*installed_);
  } catch (const std::bad_alloc&) {
    installed_.reset();
    return DEVCTRL_E_OUT_OF_MEMORY;
  }
}
