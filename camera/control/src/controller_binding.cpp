/*
 * Fills the binding with the linked controller library's functions; no controller is created here.
 */
#include "controller_binding.h"

#include "picture_access.h"

ControllerBinding deviceControllerLibrary() {
  return {&CreateDeviceController, &ReleaseDeviceController, &devctl::pictureBytes};
}
