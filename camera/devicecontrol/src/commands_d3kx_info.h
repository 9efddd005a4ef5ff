#pragma once
// Model 2's questions to the camera: its model name and the versions of its three firmware parts.
#include "commands_base.h"
#include "control_codes.h"

// Argument: ModelNameData (out). Result: bytes of the name, terminator included.
class CD3kxNameCmd : public CD3kxCommand {
public:
  explicit CD3kxNameCmd(CCameraBase& camera) : CD3kxCommand(camera) {}
  const BYTE* BuildRequest(void* argument, DWORD length) override;
  int ParseReply(void* argument) override;
};

// Argument: FirmwareVersionData with the part index 1 to 3. Result: bytes of the version text, or
// 10 with the label "none" for any other part index.
class CD3kxVerCmd : public CD3kxCommand {
public:
  explicit CD3kxVerCmd(CCameraBase& camera) : CD3kxCommand(camera) {}
  const BYTE* BuildRequest(void* argument, DWORD length) override;
  int ParseReply(void* argument) override;
};

// The answer of a camera that has no firmware parts to report: label "none", an empty version; 10.
int answerNoVersion(FirmwareVersionData* out);
