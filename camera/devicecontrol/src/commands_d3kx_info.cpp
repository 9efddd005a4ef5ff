/*
 * Asks a model 2 camera for its name or a firmware version and copies the text answer into the
 * caller's structure. The part index in that structure steers both halves of the version command,
 * so it must stay unchanged between building the request and parsing the reply.
 */
#include "commands_d3kx_info.h"

#include <cstring>

#include "device_control.h"
#include "device_text.h"

namespace {
const char16_t* partLabel(WORD part) {
  switch (part) {
    case 1: return u"Camera Head";
    case 2: return u"Camera Main";
    case 3: return u"Camera Engine";
    default: return nullptr;
  }
}
}  // namespace

const BYTE* CD3kxNameCmd::BuildRequest(void*, DWORD) { return Request(CAMCMD_MODEL_NAME, 0); }

int CD3kxNameCmd::ParseReply(void* argument) {
  auto* out = static_cast<ModelNameData*>(argument);
  out->modelId = kModelD3kx;
  return devtext::copyText(out->name, kDeviceTextUnits, devtext::fromCameraText(Reply().text()));
}

const BYTE* CD3kxVerCmd::BuildRequest(void* argument, DWORD) {
  const WORD part = static_cast<FirmwareVersionData*>(argument)->part;
  // Parts go out counted from 0, so part 3 is sent as 2. An unknown part still sends a request,
  // with 0, whose reply ParseReply ignores.
  return Request(CAMCMD_FIRMWARE_VERSION, partLabel(part) ? part - 1u : 0u);
}

int CD3kxVerCmd::ParseReply(void* argument) {
  auto* out = static_cast<FirmwareVersionData*>(argument);
  const char16_t* label = partLabel(out->part);
  if (!label) return answerNoVersion(out);
  devtext::copyText(out->label, kDeviceTextUnits, label);
  return devtext::copyText(out->version, kDeviceTextUnits, devtext::fromCameraText(Reply().text()));
}

int answerNoVersion(FirmwareVersionData* out) {
  devtext::copyText(out->label, kDeviceTextUnits, u"none");
  std::memset(out->version, 0, sizeof(out->version));
  // Equals what copyText returns for the label: four letters plus terminator, two bytes each.
  return 10;
}
