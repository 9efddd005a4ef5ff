// The driver installer's part: the camera list in the registry.
#include <string>

#include "camdriver/interface_classes.h"
#include "camsim/simulator.h"
#include "winsys/registry.h"

namespace camsim {
namespace {

constexpr const char* kCameraListKey = "SOFTWARE\\ZAMO\\Lumaquil\\Driver\\Model";
const char* const kSubkeys[] = {"", "LmqD3k", "LmqD3kx", "LmqV20q", "LmqV40q"};

class Key {
public:
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
};

LONG setString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
}

}  // namespace

long Simulator::installDriver(int model) {
  const GUID* interfaceClass = camdriver::interfaceClassOfModel(model);
  if (!interfaceClass) return ERROR_INVALID_PARAMETER;
  const std::string path = std::string(kCameraListKey) + "\\" + kSubkeys[model];
  Key key;
  LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                nullptr, key.out(), nullptr);
  if (result != ERROR_SUCCESS) return result;
  const DWORD modelId = static_cast<DWORD>(model);
  if ((result = setString(key.get(), "uuid", winsys::guidToString(*interfaceClass))) != ERROR_SUCCESS) return result;
  if ((result = setString(key.get(), "Component", std::string(kSubkeys[model]) + ".sys")) != ERROR_SUCCESS)
    return result;
  return RegSetValueExA(key.get(), "ModelId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&modelId), sizeof modelId);
}

}  // namespace camsim
