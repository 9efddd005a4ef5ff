#pragma once
// Test hooks of the driver stand-in.
#include <string>

#include "winsys/types.h"

namespace camdriver {

// Makes the next `count` calls of a lookup operation ("SetupDiGetClassDevsA",
// "SetupDiEnumDeviceInterfaces", "SetupDiGetDeviceInterfaceDetailA", "SetupDiGetDeviceInterfaceDetailW")
// fail with `error`; count -1 keeps failing, 0 clears the hook.
void injectSetupFailure(const std::string& operation, DWORD error, int count);

// Number of I/O operations still pending on a device-file handle (0 for any other handle).
int pendingIoCount(HANDLE file);

}  // namespace camdriver
