#pragma once
// Factories of the camera commands: each creates the command class of the camera's model.
#include <memory>

#include "commands_base.h"

class IZamoDevice;

class AbstZamoCommandFactory {
public:
  virtual ~AbstZamoCommandFactory() = default;
  // The command of the camera's model; null when the model has none (or the camera is no camera
  // object of this library).
  virtual AbstCommand* Create(IZamoDevice* camera) = 0;
  virtual void Destroy(AbstCommand* command) { delete command; }
};

class CZoomCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CFocusCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CAutoFocusCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CIrisCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CUSBResetFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CJpegPictureFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CJpegReleaseFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CModelNameCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};
class CVersionCmdFactory : public AbstZamoCommandFactory {
public:
  AbstCommand* Create(IZamoDevice* camera) override;
};

// Runs one command of a factory on a camera: create, execute, destroy. A fresh command serves each
// call. DEVERR_INVALID_ARGUMENT when the factory has no command for the camera.
int runCommand(AbstZamoCommandFactory& factory, IZamoDevice* camera, void* argument);
