// CommandPresenter: pictures, the cached picture values, picture mode, model name, versions and the
// camera commands.
#include <algorithm>

#include "device_texts.h"
#include "picture_scan.h"
#include "presenter_commands.h"
#include "presenter_ctrl.h"

namespace {
// Model 2 has its own control codes and a longer picture structure, so each path that differs by
// model asks here.
bool isD3kx(IZamoDevice* camera) { return camera->GetModelId() == kModelD3kx; }

constexpr LONG kFirstMode = 1;
constexpr LONG kLastMode = 3;
}  // namespace

// Looks up the camera and the command under the lock, checks the parameter once for all kinds,
// then hands over to a helper. The helpers rely on the lock being held and must not take it again,
// since the mutex is not recursive.
LONG CZM_ZozivoravIvuCtrl::CommandPresenter(OLE_HANDLE handle, LONG cmdId, VARIANT* parameter) {
  if (!controller_) return PRESENTER_E_NO_CONTROLLER;
  std::lock_guard<std::mutex> lock(mutex_);
  // A camera connected twice stands twice in the list but is commanded once.
  IZamoDevice* camera = connections_.find(handle);
  const CommandInfo* command = findCommand(cmdId);
  // An unknown command id gets the same answer as an unknown handle. This test precedes the one
  // for the parameter, so an unknown id with a null parameter also answers
  // PRESENTER_E_NOT_CONNECTED.
  if (!camera || !command) return PRESENTER_E_NOT_CONNECTED;
  if (command->needsParameter && !parameter) return PRESENTER_E_INVALID_PARAMETER;

  switch (command->kind) {
    case CommandKind::GetPicture:
      return takePicture(handle, camera, *parameter);
    case CommandKind::ReleasePicture:
      return releasePicture(camera, parameter->ulVal);
    case CommandKind::PictureValue:
      return cachedPictureValue(handle, camera, cmdId, *parameter);
    case CommandKind::GetMode:
      // Answers 0 until a mode is set or model 2 is asked for a picture, which turns 0 into mode
      // 1.
      parameter->ulVal = pictureMode_;
      return PRESENTER_S_OK;
    case CommandKind::SetMode:
      return setPictureMode(camera, *parameter);
    case CommandKind::ModelName:
      return modelName(camera, parameter->byref);
    case CommandKind::NextVersion:
      return nextVersion(camera, parameter->byref);
    case CommandKind::Camera:
      // The state is queried before the command goes out, so a lost camera is reported as not
      // connected and dropped, while a refused command gives PRESENTER_E_FAILED and keeps the
      // connection.
      if (!keepIfConnected(handle, camera)) return PRESENTER_E_NOT_CONNECTED;
      return camera->Control(isD3kx(camera) ? command->codeD3kx : command->code, nullptr) == 0 ? PRESENTER_S_OK
                                                                                            : PRESENTER_E_FAILED;
  }
  return PRESENTER_E_NOT_CONNECTED;
}

bool CZM_ZozivoravIvuCtrl::keepIfConnected(OLE_HANDLE handle, IZamoDevice* camera) {
  DWORD state = 0;
  if (camera->Control(DEVCTL_GET_STATE, &state) == 0 && state != 0) return true;
  // Removes one entry and closes the camera. After a false result the caller must return without
  // using the camera pointer again.
  disconnectLocked(handle);
  return false;
}

LONG CZM_ZozivoravIvuCtrl::takePicture(OLE_HANDLE handle, IZamoDevice* camera, VARIANT& parameter) {
  JpegPictureData picture{0, 0};
  JpegPictureDataEx pictureD3kx{0, 0, 0};
  const bool d3kx = isD3kx(camera);
  if (d3kx) {
    // The default is stored before the state query, so it remains set even if the camera turns out
    // to be gone.
    if (pictureMode_ == 0) pictureMode_ = kFirstMode;
    pictureD3kx.resolution = static_cast<LONG>(pictureMode_);
  }
  if (!keepIfConnected(handle, camera)) return PRESENTER_E_NOT_CONNECTED;

  const int result = d3kx ? camera->Control(DEVCTL_M_GET_PICTURE, &pictureD3kx)
                          : camera->Control(DEVCTL_L_GET_PICTURE, &picture);
  // Having no picture is not a lost connection: the handle stays valid and the cached values are
  // untouched.
  if (result == devctl::asResult(DEVERR_NO_PICTURE)) return PRESENTER_E_NO_PICTURE;
  const LONG size = d3kx ? pictureD3kx.size : picture.size;
  const DWORD token = d3kx ? pictureD3kx.data : picture.data;
  // Both structures start zeroed, so a transfer that fails without filling in a token arrives here
  // and counts as a lost camera. Other error results are not tested by their code.
  if (token == 0) {
    disconnectLocked(handle);
    return PRESENTER_E_NOT_CONNECTED;
  }
  pictureSize_ = static_cast<DWORD>(size);
  // The token is handed out before the scan. With PRESENTER_E_NOT_JPEG the caller therefore still
  // holds a picture to release, and height and width keep their former values although the size is
  // already the new one.
  parameter.ulVal = token;

  // The scan reads no further than the picture really reaches.
  DWORD available = 0;
  const BYTE* bytes = binding_.pictureBytes(token, &available);
  PictureGeometry geometry{};
  if (!scanStartOfFrame(bytes, std::min(available, pictureSize_), geometry)) return PRESENTER_E_NOT_JPEG;
  pictureHeight_ = geometry.height;
  pictureWidth_ = geometry.width;
  return PRESENTER_S_OK;
}

LONG CZM_ZozivoravIvuCtrl::releasePicture(IZamoDevice* camera, DWORD token) {
  // The release reads only the data field; the structure of model 2 is the longer one.
  JpegPictureDataEx picture{0, token, 0};
  // No state query precedes the release, so a picture can be given back even when the camera no
  // longer answers as connected.
  const DWORD code = isD3kx(camera) ? DEVCTL_M_RELEASE_PICTURE : DEVCTL_L_RELEASE_PICTURE;
  return camera->Control(code, &picture) == 0 ? PRESENTER_S_OK : PRESENTER_E_FAILED;
}

LONG CZM_ZozivoravIvuCtrl::cachedPictureValue(OLE_HANDLE handle, IZamoDevice* camera, LONG cmdId,
                                              VARIANT& parameter) {
  // Reads the fields at each call, so the call after takePicture sees the values just stored.
  auto cached = [&]() -> DWORD {
    switch (cmdId) {
      case PRESENTER_CMD_GET_PICTURE_SIZE: return pictureSize_;
      case PRESENTER_CMD_GET_PICTURE_HEIGHT: return pictureHeight_;
      default: return pictureWidth_;
    }
  };
  // Zero means the value is not known yet. A picture is then taken just to learn it and is
  // released before the answer, so the caller gets no token to look after.
  if (cached() == 0) {
    VARIANT own{};
    const LONG taken = takePicture(handle, camera, own);
    // A picture that is no JPEG has a token too and must be released before its error is returned.
    // The other errors come without a token.
    if (taken != PRESENTER_S_OK && taken != PRESENTER_E_NOT_JPEG) return taken;
    const LONG released = releasePicture(camera, own.ulVal);
    if (taken != PRESENTER_S_OK) return taken;
    if (released != PRESENTER_S_OK) return released;
  }
  if (cmdId == PRESENTER_CMD_GET_PICTURE_SIZE) {
    parameter.ulVal = cached();
  } else {
    // Height and width fill only the 16 bits of uiVal, while the size above fills the 32 bits of
    // ulVal.
    parameter.uiVal = static_cast<WORD>(cached());
  }
  return PRESENTER_S_OK;
}

LONG CZM_ZozivoravIvuCtrl::setPictureMode(IZamoDevice* camera, const VARIANT& parameter) {
  const LONG mode = parameter.lVal;
  // The range is checked for every model, so mode 4 is refused even where the mode would be stored
  // as 0 anyway.
  if (mode < kFirstMode || mode > kLastMode) return PRESENTER_E_INVALID_PARAMETER;
  // Only model 2 takes pictures at more than one resolution.
  pictureMode_ = isD3kx(camera) ? static_cast<DWORD>(mode) : 0;
  return PRESENTER_S_OK;
}

LONG CZM_ZozivoravIvuCtrl::modelName(IZamoDevice* camera, void* buffer) {
  if (!buffer) return PRESENTER_E_INVALID_PARAMETER;
  ModelNameData answer{};
  const int result = camera->Control(DEVCTL_GET_MODEL_NAME, &answer);
  if (result < 0) return PRESENTER_E_FAILED;
  // A result that is not negative is the byte count of the name: 8 gives four UTF-16 characters.
  // The buffer size passed here bounds the copy, so the caller must provide at least
  // kModelNameBufferBytes.
  presentertext::writeText(buffer, kModelNameBufferBytes, presentertext::modelName(answer, result));
  return PRESENTER_S_OK;
}

LONG CZM_ZozivoravIvuCtrl::nextVersion(IZamoDevice* camera, void* buffer) {
  if (!buffer) return PRESENTER_E_INVALID_PARAMETER;
  FirmwareVersionData answer{};
  answer.part = versionCursor_;
  if (camera->Control(DEVCTL_GET_VERSION, &answer) < 0) {
    // A failure starts the sequence again, so the next call asks for part 1 and not for the part
    // that failed.
    versionCursor_ = 1;
    return PRESENTER_E_FAILED;
  }
  // The cursor belongs to the control, not to a handle, and moves only after a good answer. With
  // three named parts it runs 1, 2, 3, 4 and back to 1, where part 4 gives the text "none".
  versionCursor_ = presentertext::isLastVersion(answer) ? 1 : static_cast<WORD>(versionCursor_ + 1);
  presentertext::writeText(buffer, kVersionTextBufferBytes, presentertext::versionText(answer));
  return PRESENTER_S_OK;
}
