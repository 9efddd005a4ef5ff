#pragma once
// The cameras connected through one control, and their connection handles. A camera connected twice
// stands twice in the list under one handle. Handles are 32-bit tokens, unique in the process and
// never reused: a handle that left the list (or was never handed out) names nothing. The cameras are
// borrowed from the controller. Not thread-safe: the control guards it.
#include <unordered_map>
#include <vector>

#include "abst_iterator.h"
#include "zamo_device.h"

class ConnectionList {
 public:
  // Appends a connection of camera and answers its handle.
  DWORD add(IZamoDevice* camera);
  // The camera of a handle in the list; null otherwise.
  IZamoDevice* find(DWORD handle) const;
  // Takes the first entry of a handle out of the list; its camera, or null.
  IZamoDevice* removeFirst(DWORD handle);
  // Takes every entry of a model's camera out of the list; one camera per entry removed.
  std::vector<IZamoDevice*> removeModel(WORD modelId);
  WORD count() { return entries_.Count(); }

 private:
  bool listed(IZamoDevice* camera);
  void forgetIfGone(IZamoDevice* camera);

  AbstIterator<IZamoDevice> entries_;
  std::unordered_map<DWORD, IZamoDevice*> cameraOf_;
  std::unordered_map<IZamoDevice*, DWORD> handleOf_;
};
