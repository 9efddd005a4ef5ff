#pragma once
// The transport of each camera model: one per model and process, created on first use and
// destroyed when the library unloads (after the controller has closed every camera).
#include "abst_device.h"
#include "ioctl_codes.h"

// Null for a model without a transport.
AbstDevice* modelTransport(WORD modelId);
