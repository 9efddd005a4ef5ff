/*
 * Supplies the model-specific answers that the shared camera base asks for through its virtual
 * methods. Three of the models go through one common class, which finishes opening with a pause
 * and a host-side JPEG header and answers name and version without asking the camera. The fourth
 * runs a command on the camera for both answers and keeps the base's FinishOpen.
 */
#include "zamo_device_models.h"

#include "command_factories.h"
#include "commands_d3kx_info.h"
#include "device_control.h"
#include "device_text.h"
#include "jpeg_header.h"
#include "winsys/clock.h"

namespace {
// The camera needs this long after its reset before it answers.
constexpr DWORD kSettleAfterResetMs = 1000;
}  // namespace

CZamoCamera::CZamoCamera(CDeviceInfo* record, AbstDevice* transport, std::u16string modelName)
    : CCameraBase(record, transport), modelName_(std::move(modelName)) {}

// The pointer refers to the template's own storage, so there is no copy to free and repeated opens
// may set it again.
int CZamoCamera::InitJpegHeader(int* error) {
  jpegHeader_ = JpegHeaderTemplate.data();
  jpegHeaderSize_ = static_cast<DWORD>(JpegHeaderTemplate.size());
  if (error) *error = 0;
  return 1;
}

bool CZamoCamera::FinishOpen() {
  winsys::clock().sleepMs(kSettleAfterResetMs);
  int error = 0;
  return InitJpegHeader(&error) == 1 && error == 0;
}

// The result is copyText's, in bytes with the terminator: the 13 characters of "D-3k / RW-07t"
// give (13 + 1) * 2 = 28.
int CZamoCamera::AnswerModelName(ModelNameData* out) {
  out->modelId = GetModelId();
  return devtext::copyText(out->name, kDeviceTextUnits, modelName_);
}

int CZamoCamera::AnswerVersion(FirmwareVersionData* out) { return answerNoVersion(out); }

CInterfaceD3k::CInterfaceD3k(CDeviceInfo* record, AbstDevice* transport)
    : CZamoCamera(record, transport, u"D-3k / RW-07t") {}
WORD CInterfaceD3k::GetModelId() { return kModelD3k; }

CInterfaceV20q::CInterfaceV20q(CDeviceInfo* record, AbstDevice* transport) : CZamoCamera(record, transport, u"V20Q") {}
WORD CInterfaceV20q::GetModelId() { return kModelV20q; }

CInterfaceV40q::CInterfaceV40q(CDeviceInfo* record, AbstDevice* transport) : CZamoCamera(record, transport, u"V40Q") {}
WORD CInterfaceV40q::GetModelId() { return kModelV40q; }

CInterfaceD3kx::CInterfaceD3kx(CDeviceInfo* record, AbstDevice* transport) : CCameraBase(record, transport) {}
WORD CInterfaceD3kx::GetModelId() { return kModelD3kx; }

int CInterfaceD3kx::AnswerModelName(ModelNameData* out) {
  CModelNameCmdFactory factory;
  return runCommand(factory, this, out);
}

int CInterfaceD3kx::AnswerVersion(FirmwareVersionData* out) {
  CVersionCmdFactory factory;
  return runCommand(factory, this, out);
}
