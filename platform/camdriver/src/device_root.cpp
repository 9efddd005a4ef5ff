/*
 * Picks the folder that holds all devices, preferring a non-empty environment variable over the
 * runtime directory, and names class folders by GUID.
 */
#include "camdriver/device_root.h"

#include <cstdlib>

#include "winsys/runtime.h"

namespace camdriver {

std::string deviceRoot() {
  if (const char* root = std::getenv("ZAMO_DEVICE_ROOT"); root && *root) return root;
  return winsys::runtimeDirectory() + "/devices";
}

std::string interfaceClassFolder(const std::string& root, const GUID& interfaceClass) {
  return root + "/" + winsys::guidToString(interfaceClass);
}

}  // namespace camdriver
