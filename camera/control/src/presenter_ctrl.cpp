// The control's start and end, and its driver and connection members.
#include "presenter_ctrl.h"

namespace {
// The oldest controller interface the control works with: major 2, build 201 (minor is not consulted).
constexpr DWORD kOldestMajor = 2;
constexpr DWORD kOldestBuild = 201;

// A model id of the dispatch interface as the controller's 16-bit id; ids that do not fit name no model.
bool modelIdOf(LONG presenterId, WORD& modelId) {
  // The range test comes first because the cast keeps only the low 16 bits: without it 0x10001
  // would come out as model 1. The ends 0 and 0xFFFF are accepted, and modelId is left as it was
  // on failure.
  if (presenterId < 0 || presenterId > 0xFFFF) return false;
  modelId = static_cast<WORD>(presenterId);
  return true;
}
}  // namespace

// Creates the controller and keeps it only if its version is new enough. Construction itself does
// not report a failure: controller_ stays null, and the members that need a controller test it
// first.
CZM_ZozivoravIvuCtrl::CZM_ZozivoravIvuCtrl(com::ModuleCounter& module, const ControllerBinding& binding)
    : WindowedObject(module, DIID_PresenterControl, dispatchTable()), binding_(binding) {
  binding_.create(&controller_);
  if (!controller_) return;
  controller_->GetVersion(driverVersion_);
  // Major and build are tested separately, not as one ordered version: major 3 with build 200 is
  // refused although its major is higher, and major 2 with build 201 is accepted.
  if (static_cast<DWORD>(driverVersion_[0]) < kOldestMajor || static_cast<DWORD>(driverVersion_[2]) < kOldestBuild) {
    // The pointer is cleared after the release, so later calls answer as if there were no
    // controller. driverVersion_ keeps the refused version, which GetDriverVersion still reports.
    binding_.release(controller_);
    controller_ = nullptr;
  }
}

CZM_ZozivoravIvuCtrl::~CZM_ZozivoravIvuCtrl() { binding_.release(controller_); }

BOOL CZM_ZozivoravIvuCtrl::OpenDriver(LONG presenterId) {
  WORD model = 0;
  if (!controller_ || !modelIdOf(presenterId, model)) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  return controller_->Open(model) == 0;
}

BOOL CZM_ZozivoravIvuCtrl::CloseDriver(LONG presenterId) {
  WORD model = 0;
  if (!controller_ || !modelIdOf(presenterId, model)) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  // The connections go before the model is closed, because closing it ends the life of the camera
  // they point to. Each entry removed gets its own Close, so a camera connected twice is closed
  // twice.
  for (IZamoDevice* camera : connections_.removeModel(model)) camera->Close();
  return controller_->Close(model) == 0;
}

BOOL CZM_ZozivoravIvuCtrl::IsOpenDriver(LONG presenterId) {
  WORD model = 0;
  if (!controller_ || !modelIdOf(presenterId, model)) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  return controller_->FindDevice(model) != nullptr;
}

LONG CZM_ZozivoravIvuCtrl::ConnectPresenter(LONG presenterId, LONG) {
  if (!controller_) return PRESENTER_E_NO_CONTROLLER;
  WORD model = 0;
  if (!modelIdOf(presenterId, model)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Opens the model's driver on demand, so OpenDriver need not be called first. The camera is then
  // looked up again, since it did not exist at the first lookup.
  if (!controller_->FindDevice(model) && controller_->Open(model) != 0) return 0;
  IZamoDevice* camera = controller_->FindDevice(model);
  // Opening the camera again resets it, so that a new connection starts from a known state.
  if (!camera || camera->Open() != 1) return 0;
  return static_cast<LONG>(connections_.add(camera));
}

BOOL CZM_ZozivoravIvuCtrl::DisconnectPresenter(OLE_HANDLE handle) {
  if (!controller_) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  return disconnectLocked(handle);
}

bool CZM_ZozivoravIvuCtrl::disconnectLocked(OLE_HANDLE handle) {
  // Takes out one entry only. A camera connected twice keeps its handle until the second
  // disconnection.
  IZamoDevice* camera = connections_.removeFirst(handle);
  if (!camera) return false;
  camera->Close();
  return true;
}

BOOL CZM_ZozivoravIvuCtrl::IsConnectPresenter(OLE_HANDLE handle) {
  if (!controller_) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  IZamoDevice* camera = connections_.find(handle);
  if (!camera) return FALSE;
  DWORD state = 0;
  // Asks for exactly state 1, while keepIfConnected accepts any state but 0. A negative answer
  // here leaves the connection in the list.
  return camera->Control(DEVCTL_GET_STATE, &state) == 0 && state == 1;
}

BOOL CZM_ZozivoravIvuCtrl::GetDriverVersion(SHORT index, VARIANT* versionValue) {
  if (index < 1 || index > 3 || !versionValue) return FALSE;
  // Indexes 1 to 3 read elements 0 to 2. Only lVal is written, and vt stays as the caller set it.
  // No lock is needed because the array is filled in the constructor and not changed later.
  versionValue->lVal = driverVersion_[index - 1];
  return TRUE;
}

BOOL CZM_ZozivoravIvuCtrl::IsSupportPresenter(LONG presenterId) {
  WORD model = 0;
  if (!controller_ || !modelIdOf(presenterId, model)) return FALSE;
  std::lock_guard<std::mutex> lock(mutex_);
  return controller_->IsSupported(model) != 0;
}

LONG CZM_ZozivoravIvuCtrl::GetPresenterCount() {
  if (!controller_) return PRESENTER_E_NO_CONTROLLER;
  std::lock_guard<std::mutex> lock(mutex_);
  return controller_->GetInstalledCount();
}
