/*
 * Picks the command class that fits a camera's model and runs it. Each factory lists its four
 * classes in model order, and createFor finds the camera's real type at run time and builds the
 * matching one. runCommand ties creation, execution and destruction together.
 */
#include "command_factories.h"

#include <type_traits>

#include "commands_camera.h"
#include "commands_d3kx_info.h"
#include "control_codes.h"
#include "picture_commands.h"
#include "zamo_device_models.h"

namespace {

// The commands of one kind for models 1 to 4; void where a model has none.
template <class D3k, class D3kx, class V20q, class V40q>
AbstCommand* createFor(IZamoDevice* camera) {
  // A null camera fails all four casts and so ends at the null return.
  if (auto* c = dynamic_cast<CInterfaceD3k*>(camera)) {
    // For void the new expression is discarded at compile time, and control falls through to the
    // null return.
    if constexpr (!std::is_void_v<D3k>) return new D3k(*c);
  } else if (auto* c = dynamic_cast<CInterfaceD3kx*>(camera)) {
    if constexpr (!std::is_void_v<D3kx>) return new D3kx(*c);
  } else if (auto* c = dynamic_cast<CInterfaceV20q*>(camera)) {
    if constexpr (!std::is_void_v<V20q>) return new V20q(*c);
  } else if (auto* c = dynamic_cast<CInterfaceV40q*>(camera)) {
    if constexpr (!std::is_void_v<V40q>) return new V40q(*c);
  }
  return nullptr;
}

}  // namespace

AbstCommand* CZoomCmdFactory::Create(IZamoDevice* camera) {
  return createFor<CZoomCmd, CD3kxZoomCmd, CV20qZoomCmd, CV40qZoomCmd>(camera);
}
AbstCommand* CFocusCmdFactory::Create(IZamoDevice* camera) {
  return createFor<CFocusCmd, CD3kxFocusCmd, CV20qFocusCmd, CV40qFocusCmd>(camera);
}
AbstCommand* CAutoFocusCmdFactory::Create(IZamoDevice* camera) {
  return createFor<CAutoFocusCmd, CD3kxAutoFocusCmd, CV20qAutoFocusCmd, CV40qAutoFocusCmd>(camera);
}
AbstCommand* CIrisCmdFactory::Create(IZamoDevice* camera) {
  return createFor<CIrisCmd, CD3kxIrisCmd, CV20qIrisCmd, CV40qIrisCmd>(camera);
}
AbstCommand* CUSBResetFactory::Create(IZamoDevice* camera) {
  return createFor<CUSBReset, CD3kxUSBReset, CV20qUSBReset, CV40qUSBReset>(camera);
}
AbstCommand* CJpegPictureFactory::Create(IZamoDevice* camera) {
  return createFor<CJpegPicture, CD3kxJpegPicture, CV20qJpegPicture, CV40qJpegPicture>(camera);
}
AbstCommand* CJpegReleaseFactory::Create(IZamoDevice* camera) {
  return createFor<CJpegRelease, CD3kxJpegRelease, CV20qJpegRelease, CV40qJpegRelease>(camera);
}
AbstCommand* CModelNameCmdFactory::Create(IZamoDevice* camera) {
  // Only model 2 has this command; for the other models runCommand answers
  // DEVERR_INVALID_ARGUMENT.
  return createFor<void, CD3kxNameCmd, void, void>(camera);
}
AbstCommand* CVersionCmdFactory::Create(IZamoDevice* camera) {
  return createFor<void, CD3kxVerCmd, void, void>(camera);
}

int runCommand(AbstZamoCommandFactory& factory, IZamoDevice* camera, void* argument) {
  AbstCommand* command = factory.Create(camera);
  if (!command) return devctl::asResult(DEVERR_INVALID_ARGUMENT);
  // Destroys the command through the factory that created it, on normal return and also when
  // Execute throws. A factory that overrides Create with its own allocation can override Destroy
  // to match.
  struct Destroyer {
    AbstZamoCommandFactory& factory;
    AbstCommand* command;
    ~Destroyer() { factory.Destroy(command); }
  } destroyer{factory, command};
  // The result is computed before destroyer runs, so the command is still alive throughout
  // Execute.
  return command->Execute(argument);
}
