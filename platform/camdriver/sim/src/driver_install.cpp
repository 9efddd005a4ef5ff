// The driver installer's part: the camera list in the registry.
#include <string>

#include "camdriver/interface_classes.h"
#include "camsim/simulator.h"
#include "winsys/registry.h"
#include "winsys/registry_key.h"

namespace camsim {
namespace {

constexpr const char* kCameraListKey = "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model";
// Indexed by the model number itself; slot 0 just holds the place.
const char* const kSubkeys[] = {"", "LmqD3k", "LmqD3kx", "LmqV20q", "LmqV40q"};

}  // namespace

// Stops at the first registry error and returns it; values written before it remain.
long Simulator::installDriver(int model) {
  const GUID* interfaceClass = camdriver::interfaceClassOfModel(model);
  // Must precede the use of kSubkeys[model], so that a model without an interface class does not
  // index the table.
  if (!interfaceClass) return ERROR_INVALID_PARAMETER;
  const std::string path = std::string(kCameraListKey) + "\\" + kSubkeys[model];
  winsys::RegistryKey key;
  LONG result = winsys::RegistryKey::create(HKEY_LOCAL_MACHINE, path, key);
  if (result != ERROR_SUCCESS) return result;
  // The registry call takes an address and a size, so the number needs a variable of exactly
  // REG_DWORD's width.
  const DWORD modelId = static_cast<DWORD>(model);
  if ((result = key.writeString("uuid", winsys::guidToString(*interfaceClass))) != ERROR_SUCCESS) return result;
  if ((result = key.writeString("Component", std::string(kSubkeys[model]) + ".sys")) != ERROR_SUCCESS) return result;
  return RegSetValueExA(key.get(), "ModelId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&modelId), sizeof modelId);
}

}  // namespace camsim
