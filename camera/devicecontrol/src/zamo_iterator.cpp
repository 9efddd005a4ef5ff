/*
 * Closes and deletes the owned cameras and finds one by its model id, passing over null entries in
 * both.
 */
#include "zamo_iterator.h"

void CiZamoDeviceIterator::RemoveAll() {
  for (IZamoDevice* camera : items()) {
    if (!camera) continue;
    camera->Close();
    delete camera;
  }
  items().clear();
}

IZamoDevice* CiZamoDeviceIterator::FindByModel(WORD modelId) {
  for (IZamoDevice* camera : items()) {
    if (camera && camera->GetModelId() == modelId) return camera;
  }
  return nullptr;
}
