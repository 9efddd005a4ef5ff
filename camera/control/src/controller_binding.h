#pragma once
// How the control reaches the device controller: its two exports and the reading of picture bytes.
// The module binds the controller library; tests bind a controller of their own.
#include "device_control.h"

struct ControllerBinding {
  int (*create)(IDeviceControl** controller);
  void (*release)(IDeviceControl* controller);
  // The bytes and size of a picture handed out by token; null for an unknown token.
  const BYTE* (*pictureBytes)(DWORD token, DWORD* size);
};

// The controller library's own exports.
ControllerBinding deviceControllerLibrary();
