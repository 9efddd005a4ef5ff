#pragma once
// The two named mutexes by which camera programs keep out of each other's way. A program that uses
// the camera holds the first; the second only tells that the maker's own software checks the camera.
#include "winsys/types.h"

constexpr char kCameraHoldMutex[] = "Global\\__LUMAQUIL_XRM_GLOBAL_MUTEX__";
constexpr char kCameraCheckMutex[] = "Global\\Lumaquil Open Check Mutex XRM";

// True when another program holds either mutex, or the hold mutex cannot be made. Leaves nothing open.
bool cameraInUse();

// The hold mutex's handle, made by this call (the caller closes it); null when it exists already or
// cannot be made.
HANDLE reserveCamera();
