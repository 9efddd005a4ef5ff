#pragma once
// The library's version as it answers it to clients: 2.0.201.
#include "control_codes.h"

DriverVersionData libraryDriverVersion();
