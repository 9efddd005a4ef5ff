/*
 * Opens cameras from the installed list and keeps at most one open object per model. An open
 * request walks the installed list to a matching record, builds the model's class on it, and keeps
 * the object only if it opens. The two lists have cursors that these methods move, so the order of
 * list calls matters.
 */
#include "device_controller.h"

#include <new>

#include "driver_version.h"
#include "zamo_device_models.h"

CDeviceControl::CDeviceControl(std::unique_ptr<CDeviceInfoList> installed) : installed_(std::move(installed)) {}

CDeviceControl::~CDeviceControl() {
  // Cameras go first because they were built on records that the installed list owns.
  opened_.RemoveAll();
  installed_.reset();
}

int CDeviceControl::Open(WORD modelId) {
  const int loaded = LoadDeviceList();
  if (loaded < 0) return loaded;
  for (CDeviceInfo* record = installed_->First(); installed_->IsValid(); record = installed_->Next()) {
    // Returning from inside the loop leaves the cursor on the matching record, which
    // CreateInterface picks up through Current().
    if (record && record->GetModelId() == modelId) return CreateInterface(modelId);
  }
  return DEVCTRL_E_NOT_FOUND;
}

int CDeviceControl::CreateInterface(WORD modelId) {
  const int loaded = LoadDeviceList();
  if (loaded < 0) return loaded;
  CDeviceInfo* record = installed_->Current();
  const GUID* modelClass = ModelInterfaceGuid(modelId);
  // The model number alone is not enough: the record's interface GUID must also be the one known
  // for that model.
  if (!record || !modelClass || record->GetInterfaceGuid() != *modelClass) return DEVCTRL_E_NOT_FOUND;
  IZamoDevice* camera = nullptr;
  try {
    switch (modelId) {
      case kModelD3k: camera = new CInterfaceD3k(record); break;
      case kModelD3kx: camera = new CInterfaceD3kx(record); break;
      case kModelV20q: camera = new CInterfaceV20q(record); break;
      case kModelV40q: camera = new CInterfaceV40q(record); break;
      default: return DEVCTRL_E_NOT_FOUND;
    }
  } catch (const std::bad_alloc&) {
    return DEVCTRL_E_NOT_FOUND;
  }
  // AddDevice's 1 becomes 0 here; a model that is already open is reported as DEVCTRL_E_NOT_FOUND,
  // just like one that fails to open.
  return AddDevice(camera) == 1 ? 0 : DEVCTRL_E_NOT_FOUND;
}

int CDeviceControl::AddDevice(IZamoDevice* camera) {
  // Owned from here on, so both refusals below delete the new camera.
  std::unique_ptr<IZamoDevice> candidate(camera);
  for (IZamoDevice* open = opened_.First(); opened_.IsValid(); open = opened_.Next()) {
    if (open && open->GetModelId() == candidate->GetModelId()) {
      opened_.First();
      return 0;
    }
  }
  if (candidate->Open() != 1) return 0;
  opened_.Add(candidate.release());
  opened_.First();
  return 1;
}

int CDeviceControl::Close(WORD modelId) {
  if (!installed_) return -1;
  for (WORD index = 0; index < opened_.Count(); ++index) {
    IZamoDevice* camera = opened_.GetAt(index);
    if (camera && camera->GetModelId() == modelId) {
      camera->Close();
      delete opened_.RemoveAt(index);
      return 0;
    }
  }
  return -1;
}

int CDeviceControl::OpenAll() {
  const int loaded = LoadDeviceList();
  if (loaded < 0) return loaded;
  for (CDeviceInfo* record = installed_->First(); installed_->IsValid(); record = installed_->Next()) {
    // The result is dropped so that one camera that fails, or is open already, does not stop the
    // rest.
    if (record) CreateInterface(record->GetModelId());
  }
  return opened_.Count();
}

int CDeviceControl::CheckAll() {
  WORD index = 0;
  // The index stays put after a removal, relying on RemoveAt to close the gap: if the camera at 1
  // of three goes, the former third is checked at 1 next.
  while (index < opened_.Count()) {
    IZamoDevice* camera = opened_.GetAt(index);
    // Preset to 0, so a query that writes no state closes the camera just as a reported 0 does.
    DWORD state = 0;
    if (camera) camera->Control(DEVCTL_GET_STATE, &state);
    if (camera && state == 0) {
      camera->Close();
      delete opened_.RemoveAt(index);
    } else {
      ++index;
    }
  }
  return opened_.Count();
}

int CDeviceControl::CloseAll() {
  opened_.RemoveAll();
  return 0;
}

void CDeviceControl::GetVersion(LONG* out) {
  if (!out) return;
  const DriverVersionData version = libraryDriverVersion();
  out[0] = version.major;
  out[1] = version.minor;
  out[2] = version.build;
}

int CDeviceControl::IsSupported(WORD modelId) {
  if (LoadDeviceList() < 0) return 0;
  const GUID* modelClass = ModelInterfaceGuid(modelId);
  if (!modelClass) return 0;
  for (CDeviceInfo* record = installed_->First(); installed_->IsValid(); record = installed_->Next()) {
    if (record && record->GetModelId() == modelId && record->GetInterfaceGuid() == *modelClass) return 1;
  }
  return 0;
}

int CDeviceControl::GetInstalledCount() {
  // Loading first answers the same count before and after the first open.
  const int loaded = LoadDeviceList();
  return loaded < 0 ? 0 : installed_->Count();
}

IZamoDevice* CDeviceControl::FindDevice(WORD modelId) { return opened_.FindByModel(modelId); }

IZamoDevice* CDeviceControl::GetDevice(WORD index) { return opened_.GetAt(index); }
