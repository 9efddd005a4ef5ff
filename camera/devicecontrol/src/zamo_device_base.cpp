/*
 * Connects one camera record to its model's transport and turns control codes into actions.
 * Control sorts a code by its group: the camera's own codes run through a command factory, driver
 * codes go to DriverControl. Open and Close take the command lock before the I/O lock, while Read,
 * Write and DriverRequest take only the I/O lock; code that needs both has to keep this order, or
 * two threads can block each other. After a transfer has broken off, outOfStep_ stays set until an
 * Open succeeds, which is what BringInStep relies on.
 */
#include "zamo_device_base.h"

#include "camera_codes.h"
#include "command_factories.h"
#include "driver_version.h"
#include "model_transports.h"

CCameraBase::CCameraBase(CDeviceInfo* record, AbstDevice* transport) : record_(record), transport_(transport) {}

// A transport given to the constructor is used as it is; otherwise the lookup waits for the first
// use. A null answer is not final, as the next call looks again.
AbstDevice* CCameraBase::GetTransport() {
  AbstDevice* transport = transport_.load();
  if (!transport) {
    transport = modelTransport(GetModelId());
    transport_.store(transport);
  }
  return transport;
}

// Stores the error in the record, if there is one, and returns it as a result, so that callers can
// fail in a single return statement.
int CCameraBase::Fail(DWORD error) {
  if (record_) record_->SetLastError(error);
  return devctl::asResult(error);
}

int CCameraBase::Open() {
  if (!record_) return 0;
  // The command lock keeps a transfer of another thread from losing its channel under it.
  std::lock_guard<std::recursive_mutex> command(commandLock_);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  AbstDevice* transport = GetTransport();
  // A handle still in the record comes from an earlier open and is closed before the transport
  // opens the device again.
  if (transport && record_->GetDevice()) transport->Close(record_);
  if (!transport || !transport->Open(record_)) {
    Fail(DEVERR_OPEN_FAILED);
    return 0;
  }
  // Both steps belong to opening: if either fails, the device is closed again. Reset locks ioLock_
  // a second time through DriverRequest, which works only because the mutex is recursive.
  if (Reset() != 0 || !FinishOpen()) {
    transport->Close(record_);
    Fail(DEVERR_OPEN_FAILED);
    return 0;
  }
  // Cleared only after a complete open, so a failed one leaves BringInStep to try again.
  outOfStep_ = false;
  record_->SetState(1);
  return 1;
}

int CCameraBase::Close() {
  if (!record_) return 0;
  std::lock_guard<std::recursive_mutex> command(commandLock_);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  AbstDevice* transport = GetTransport();
  const int result = transport ? transport->Close(record_) : 0;
  record_->SetState(0);
  return result;
}

int CCameraBase::Read(void* buffer, DWORD length) {
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  AbstDevice* transport = GetTransport();
  return transport ? transport->Read(0, record_, buffer, length) : 0;
}

int CCameraBase::Write(const void* buffer, DWORD length) {
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  AbstDevice* transport = GetTransport();
  return transport ? transport->Write(0, record_, buffer, length) : 0;
}

int CCameraBase::DriverRequest(DWORD ioctlCode, void* output, DWORD outputLength) {
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  AbstDevice* transport = GetTransport();
  if (!transport || !record_) return Fail(DEVERR_INVALID_ARGUMENT);
  IoctlBuffers buffers{nullptr, 0, output, outputLength};
  const int issued = transport->Ioctl(0, record_, ioctlCode, &buffers);
  // The transport reports the request's outcome as the record's last error: a request that failed
  // or timed out is a failure even though it was issued.
  const DWORD outcome = record_->GetLastError();
  // For a request that was not issued, an error already in the record is kept as the more exact
  // cause. For an issued one, a last error of 0 is what counts as success, so a transport has to
  // leave 0 there.
  if (issued != 0) return Fail(outcome ? outcome : DEVERR_INVALID_ARGUMENT);
  return outcome ? devctl::asResult(outcome) : 0;
}

int CCameraBase::GetState(DWORD* out) { return DriverRequest(IOCTL_CAMERA_GET_STATE, out, sizeof(*out)); }

int CCameraBase::Reset() {
  return DriverRequest(IOCTL_CAMERA_RESET, nullptr, 0);
}

int CCameraBase::BringInStep() {
  if (!outOfStep_) return 0;
  // Opening the device again drops whatever the camera still had under way on the old channels, and
  // resets the camera.
  return Open() == 1 ? 0 : devctl::asResult(DEVERR_OPEN_FAILED);
}

int CCameraBase::Control(DWORD code, void* argument) {
  if (!record_) return devctl::asResult(DEVERR_INVALID_ARGUMENT);
  if (!record_->GetDevice()) return Fail(DEVERR_INVALID_ARGUMENT);
  const char group = devctl::codeGroup(code);
  // A matching group is not enough: a number above the model's highest is not run as a camera
  // code.
  if (group == CameraGroup() && devctl::codeNumber(code) <= HighestCameraNumber()) {
    return RunCameraCode(code, argument);
  }
  if (group == devctl::kGroupDriver) return DriverControl(code, argument);
  return Fail(DEVERR_INVALID_ARGUMENT);
}

int CCameraBase::RunCameraCode(DWORD code, void* argument) {
  CameraCodeCommand command = commandForCode(code, argument);
  if (!command.factory) return Fail(DEVERR_INVALID_ARGUMENT);
  return runCommand(*command.factory, this, command.argument);
}

int CCameraBase::DriverControl(DWORD code, void* argument) {
  if (!record_) return devctl::asResult(DEVERR_INVALID_ARGUMENT);
  // Repeats the checks of Control, so that a direct call is held to the same conditions.
  if (!record_->GetDevice() || devctl::codeGroup(code) != devctl::kGroupDriver || devctl::codeNumber(code) > 6) {
    return Fail(DEVERR_INVALID_ARGUMENT);
  }
  // Returning this value leaves the record's last error alone, so after a failed GetState the
  // cause stored by DriverRequest stays readable.
  const int refused = devctl::asResult(DEVERR_INVALID_ARGUMENT);
  switch (code) {
    case DEVCTL_USB_RESET: {
      CUSBResetFactory factory;
      return runCommand(factory, this, nullptr);
    }
    case DEVCTL_GET_STATE: {
      if (!argument) return refused;
      // Read into a local first, so the caller's value and the record's state change only on
      // success.
      DWORD state = 0;
      if (GetState(&state) != 0) return refused;
      record_->SetState(static_cast<LONG>(state));
      *static_cast<DWORD*>(argument) = state;
      return 0;
    }
    case DEVCTL_GET_DRIVER_VERSION:
      if (!argument) return refused;
      *static_cast<DriverVersionData*>(argument) = libraryDriverVersion();
      return 0;
    case DEVCTL_GET_MODEL_NAME:
      return argument ? AnswerModelName(static_cast<ModelNameData*>(argument)) : refused;
    case DEVCTL_GET_VERSION:
      return argument ? AnswerVersion(static_cast<FirmwareVersionData*>(argument)) : refused;
    default:
      return Fail(DEVERR_INVALID_ARGUMENT);
  }
}
