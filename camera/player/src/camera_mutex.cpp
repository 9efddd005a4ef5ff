#include "camera_mutex.h"

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace {

// A mutex of that name made by this call (not one that existed); null otherwise.
HANDLE createNew(const char* name) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

}  // namespace

bool cameraInUse() {
  HANDLE hold = createNew(kCameraHoldMutex);
  if (!hold) return true;
  CloseHandle(hold);
  HANDLE check = createNew(kCameraCheckMutex);
  if (!check) return true;
  CloseHandle(check);
  return false;
}

HANDLE reserveCamera() { return createNew(kCameraHoldMutex); }
