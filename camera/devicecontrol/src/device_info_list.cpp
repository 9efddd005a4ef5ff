#include "device_info_list.h"

#include <memory>

#include "reg_operation.h"
#include "winsys/handles.h"

void CDeviceInfoIterator::RemoveAll() {
  for (CDeviceInfo* record : items()) {
    if (!record) continue;
    const HANDLE device = record->GetDevice();
    if (device && device != CDeviceInfo::PipesOpenMarker()) CloseHandle(device);
    delete record;
  }
  items().clear();
}

int LoadDeviceInfoList(CDeviceInfoList& list) {
  CRegOperation registry;
  const std::string parentPath = std::string(kRegProductPart) + "\\" + kRegDriverPart;
  const std::string listPath = parentPath + "\\" + kRegModelPart;
  std::string subkey;
  for (DWORD index = 0; registry.EnumSubKey(HKEY_LOCAL_MACHINE, index, parentPath, kRegModelPart, subkey) == 0;
       ++index) {
    auto record = std::make_unique<CDeviceInfo>();
    // The GUID's 36 characters follow the opening brace; anything after them is dropped.
    const std::string uuid = registry.GetString(HKEY_LOCAL_MACHINE, listPath, subkey, "uuid", "");
    const std::string cut = uuid.size() > 1 ? uuid.substr(1, 36) : std::string();
    GUID guid{};
    winsys::parseGuid(cut, guid);  // text that does not parse leaves the GUID all zero
    record->SetInterfaceGuid(guid);
    record->SetComponent(registry.GetString(HKEY_LOCAL_MACHINE, listPath, subkey, "Component", ""));
    const DWORD modelId = registry.GetDword(HKEY_LOCAL_MACHINE, listPath, subkey, "ModelId", kNoModelId);
    if (modelId == kNoModelId || cut.empty() || record->GetComponent().empty()) continue;
    record->SetModelId(static_cast<WORD>(modelId & 0xFFFF));
    list.Add(record.get());  // the list owns it once added; a failed Add leaves it with us
    record.release();
  }
  return list.Count();
}
