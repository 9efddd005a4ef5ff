#pragma once
// The table of the camera control codes (groups 'L' and 'M'): which command each starts and with
// which argument.
#include <memory>

#include "command_factories.h"

struct CameraCodeCommand {
  std::unique_ptr<AbstZamoCommandFactory> factory;  // null: the code is not in the table
  void* argument;
};

// The command of a camera control code; pictures and releases pass the caller's argument on, zoom,
// focus and iris the number the code stands for.
CameraCodeCommand commandForCode(DWORD code, void* argument);
