#pragma once
// Where device interfaces live: <device root>/<{class GUID}>/<instance>/<endpoint sockets>.
#include <string>

#include "winsys/guid.h"

namespace camdriver {

// $ZAMO_DEVICE_ROOT when set, else <runtime folder>/devices. Not created here.
std::string deviceRoot();

// The folder of one interface class under a root.
std::string interfaceClassFolder(const std::string& root, const GUID& interfaceClass);

// The endpoint that a device path alone opens (driver requests).
constexpr const char* kControlEndpoint = "control";

// Upper bound on the device interfaces of one class that a lookup reports.
constexpr unsigned kMaxInterfacesPerClass = 64;

}  // namespace camdriver
