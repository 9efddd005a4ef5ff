#pragma once
// Zoom, focus, iris, auto focus and USB reset of the four camera models. The camera's
// acknowledgement is not evaluated: any reply counts as success.
#include "commands_base.h"

// A command that sends one camera command code with the number it was given (or 0).
template <class Base, DWORD kCameraCommand, bool kTakesNumber>
class CCameraMoveCmd : public Base {
public:
  explicit CCameraMoveCmd(CCameraBase& camera) : Base(camera) {}
  const BYTE* BuildRequest(void* argument, DWORD) override {
    return this->Request(kCameraCommand, kTakesNumber ? argumentNumber(argument) : 0);
  }
};

// Resets the camera's USB connection under the command lock; builds no packet.
template <class Base>
class CUSBResetCmd : public Base {
public:
  explicit CUSBResetCmd(CCameraBase& camera) : Base(camera) {}
  const BYTE* BuildRequest(void*, DWORD) override { return nullptr; }
  int Execute(void* argument) override;
};

// Model 1 (models 3 and 4 use the same classes under their own names).
class CZoomCmd : public CCameraMoveCmd<AbstZamoCommand, CAMCMD_ZOOM, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CFocusCmd : public CCameraMoveCmd<AbstZamoCommand, CAMCMD_FOCUS, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CIrisCmd : public CCameraMoveCmd<AbstZamoCommand, CAMCMD_IRIS, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CAutoFocusCmd : public CCameraMoveCmd<AbstZamoCommand, CAMCMD_AUTO_FOCUS, false> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CUSBReset : public CUSBResetCmd<AbstZamoCommand> {
  using CUSBResetCmd::CUSBResetCmd;
};

// Model 3.
class CV20qZoomCmd : public CZoomCmd { using CZoomCmd::CZoomCmd; };
class CV20qFocusCmd : public CFocusCmd { using CFocusCmd::CFocusCmd; };
class CV20qIrisCmd : public CIrisCmd { using CIrisCmd::CIrisCmd; };
class CV20qAutoFocusCmd : public CAutoFocusCmd { using CAutoFocusCmd::CAutoFocusCmd; };
class CV20qUSBReset : public CUSBReset { using CUSBReset::CUSBReset; };

// Model 4.
class CV40qZoomCmd : public CZoomCmd { using CZoomCmd::CZoomCmd; };
class CV40qFocusCmd : public CFocusCmd { using CFocusCmd::CFocusCmd; };
class CV40qIrisCmd : public CIrisCmd { using CIrisCmd::CIrisCmd; };
class CV40qAutoFocusCmd : public CAutoFocusCmd { using CAutoFocusCmd::CAutoFocusCmd; };
class CV40qUSBReset : public CUSBReset { using CUSBReset::CUSBReset; };

// Model 2.
class CD3kxZoomCmd : public CCameraMoveCmd<CD3kxCommand, CAMCMD_ZOOM, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CD3kxFocusCmd : public CCameraMoveCmd<CD3kxCommand, CAMCMD_FOCUS, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CD3kxIrisCmd : public CCameraMoveCmd<CD3kxCommand, CAMCMD_IRIS, true> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CD3kxAutoFocusCmd : public CCameraMoveCmd<CD3kxCommand, CAMCMD_AUTO_FOCUS, false> {
  using CCameraMoveCmd::CCameraMoveCmd;
};
class CD3kxUSBReset : public CUSBResetCmd<CD3kxCommand> {
  using CUSBResetCmd::CUSBResetCmd;
};
