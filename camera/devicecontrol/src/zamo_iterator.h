#pragma once
// The controller's list of opened cameras; it owns them.
#include "abst_iterator.h"
#include "zamo_device.h"

class CiZamoDeviceIterator : public AbstIterator<IZamoDevice> {
public:
  // Closes and deletes every camera, then empties the list.
  void RemoveAll() override;
  // The first camera of the model; null when none.
  IZamoDevice* FindByModel(WORD modelId);
};
