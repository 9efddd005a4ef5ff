#pragma once
// The self-closing registry key of the platform layer, under the name this layer uses.
#include "winsys/registry_key.h"

namespace com {
using winsys::RegistryKey;
}  // namespace com
