/*
 * Resets a camera under its command lock with no packet exchange, instantiated for both byte
 * routes.
 */
#include "commands_camera.h"

#include "zamo_device_base.h"

template <class Base>
int CUSBResetCmd<Base>::Execute(void*) {
  std::lock_guard<std::recursive_mutex> lock(this->camera_.GetCommandLock());
  return this->camera_.Reset();
}

template class CUSBResetCmd<AbstZamoCommand>;
template class CUSBResetCmd<CD3kxCommand>;
