#pragma once
// The command ids of CommandPresenter: what each does, whether it needs its Parameter, and the control
// codes of the camera commands by model family.
#include "control_codes.h"
#include "presenter_control.h"

enum class CommandKind {
  GetPicture,
  ReleasePicture,
  PictureValue,  // size, height or width of the last picture
  GetMode,
  SetMode,
  ModelName,
  NextVersion,
  Camera,  // zoom, iris and focus
};

struct CommandInfo {
  LONG id;
  CommandKind kind;
  bool needsParameter;
  DWORD code;       // camera commands: the code for models 1, 3, 4
  DWORD codeD3kx;   // and for model 2
};

// The command of an id; null for ids the control does not handle.
const CommandInfo* findCommand(LONG id);
