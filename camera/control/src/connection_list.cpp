/*
 * Keeps one list entry per connection, beside two maps that pair a camera with its handle in both
 * directions. Adding appends an entry and makes a pair only for a camera not yet known. Removal
 * takes entries out first and drops the pair once no entry is left, so lookups by handle need only
 * the map.
 */
#include "connection_list.h"

#include <atomic>

namespace {
// Handles stay positive as automation longs; 0 means "no connection".
DWORD newHandle() {
  static std::atomic<DWORD> next{1};
  // The mask clears the sign bit, so a counter value of 0x80000000 becomes 0 and the loop draws
  // again.
  DWORD handle = next.fetch_add(1) & 0x7FFFFFFFu;
  while (handle == 0) handle = next.fetch_add(1) & 0x7FFFFFFFu;
  return handle;
}
}  // namespace

DWORD ConnectionList::add(IZamoDevice* camera) {
  auto known = handleOf_.find(camera);
  DWORD handle = known != handleOf_.end() ? known->second : 0;
  if (!handle) {
    do {
      handle = newHandle();
    } while (cameraOf_.count(handle));
    handleOf_.emplace(camera, handle);
    cameraOf_.emplace(handle, camera);
  }
  entries_.Add(camera);
  return handle;
}

IZamoDevice* ConnectionList::find(DWORD handle) const {
  auto found = cameraOf_.find(handle);
  return found == cameraOf_.end() ? nullptr : found->second;
}

// A camera added twice takes two calls: after the first its handle still resolves, after the
// second it does not.
IZamoDevice* ConnectionList::removeFirst(DWORD handle) {
  IZamoDevice* camera = find(handle);
  if (!camera) return nullptr;
  for (WORD i = 0; i < entries_.Count(); ++i) {
    if (entries_.GetAt(i) == camera) {
      entries_.RemoveAt(i);
      break;
    }
  }
  forgetIfGone(camera);
  return camera;
}

std::vector<IZamoDevice*> ConnectionList::removeModel(WORD modelId) {
  std::vector<IZamoDevice*> removed;
  for (WORD i = 0; i < entries_.Count();) {
    IZamoDevice* camera = entries_.GetAt(i);
    if (camera && camera->GetModelId() == modelId) {
      // The index stays put here, since the next entry moves into this position.
      entries_.RemoveAt(i);
      removed.push_back(camera);
    } else {
      ++i;
    }
  }
  // A camera listed twice comes up twice here; the second pass finds no pair and returns.
  for (IZamoDevice* camera : removed) forgetIfGone(camera);
  return removed;
}

bool ConnectionList::listed(IZamoDevice* camera) {
  for (WORD i = 0; i < entries_.Count(); ++i) {
    if (entries_.GetAt(i) == camera) return true;
  }
  return false;
}

void ConnectionList::forgetIfGone(IZamoDevice* camera) {
  if (listed(camera)) return;
  auto known = handleOf_.find(camera);
  if (known == handleOf_.end()) return;
  cameraOf_.erase(known->second);
  handleOf_.erase(known);
}
