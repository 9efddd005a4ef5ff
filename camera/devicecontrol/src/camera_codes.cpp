/*
 * Turns a camera control code into a command factory and the argument to execute its command with.
 * One table holds both code groups; the first row with the code decides, and its kind picks the
 * factory. The caller owns the returned factory and can pass both parts on to runCommand.
 */
#include "camera_codes.h"

#include "control_codes.h"

namespace {

enum class Kind { Picture, Release, Zoom, Iris, Focus, AutoFocus };

struct CameraCode {
  DWORD code;
  Kind kind;
  DWORD number;  // zoom, focus, iris: the camera command's argument
};

// The numbers are per kind: stop is 0 for zoom and focus but 4 for iris.
constexpr CameraCode kCodes[] = {
    {DEVCTL_L_GET_PICTURE, Kind::Picture, 0},  {DEVCTL_L_RELEASE_PICTURE, Kind::Release, 0},
    {DEVCTL_L_ZOOM_WIDE, Kind::Zoom, 2},       {DEVCTL_L_ZOOM_TELE, Kind::Zoom, 1},
    {DEVCTL_L_ZOOM_STOP, Kind::Zoom, 0},       {DEVCTL_L_IRIS_OPEN, Kind::Iris, 2},
    {DEVCTL_L_IRIS_CLOSE, Kind::Iris, 3},      {DEVCTL_L_IRIS_NORMAL, Kind::Iris, 5},
    {DEVCTL_L_IRIS_STOP, Kind::Iris, 4},       {DEVCTL_L_FOCUS_DOWN, Kind::Focus, 2},
    {DEVCTL_L_FOCUS_UP, Kind::Focus, 1},       {DEVCTL_L_FOCUS_STOP, Kind::Focus, 0},
    {DEVCTL_L_AUTO_FOCUS, Kind::AutoFocus, 0}, {DEVCTL_M_GET_PICTURE, Kind::Picture, 0},
    {DEVCTL_M_RELEASE_PICTURE, Kind::Release, 0}, {DEVCTL_M_ZOOM_WIDE, Kind::Zoom, 2},
    {DEVCTL_M_ZOOM_TELE, Kind::Zoom, 1},       {DEVCTL_M_ZOOM_STOP, Kind::Zoom, 0},
    {DEVCTL_M_IRIS_OPEN, Kind::Iris, 2},       {DEVCTL_M_IRIS_CLOSE, Kind::Iris, 3},
    {DEVCTL_M_IRIS_NORMAL, Kind::Iris, 5},     {DEVCTL_M_IRIS_STOP, Kind::Iris, 4},
    {DEVCTL_M_FOCUS_DOWN, Kind::Focus, 2},     {DEVCTL_M_FOCUS_UP, Kind::Focus, 1},
    {DEVCTL_M_FOCUS_STOP, Kind::Focus, 0},     {DEVCTL_M_AUTO_FOCUS, Kind::AutoFocus, 0},
};

}  // namespace

CameraCodeCommand commandForCode(DWORD code, void* argument) {
  for (const CameraCode& entry : kCodes) {
    if (entry.code != code) continue;
    switch (entry.kind) {
      case Kind::Picture: return {std::make_unique<CJpegPictureFactory>(), argument};
      case Kind::Release: return {std::make_unique<CJpegReleaseFactory>(), argument};
      // The caller's argument is ignored here: DEVCTL_L_ZOOM_TELE and DEVCTL_M_ZOOM_TELE both give
      // a zoom factory with the number 1.
      case Kind::Zoom: return {std::make_unique<CZoomCmdFactory>(), numberArgument(entry.number)};
      case Kind::Iris: return {std::make_unique<CIrisCmdFactory>(), numberArgument(entry.number)};
      case Kind::Focus: return {std::make_unique<CFocusCmdFactory>(), numberArgument(entry.number)};
      case Kind::AutoFocus: return {std::make_unique<CAutoFocusCmdFactory>(), argument};
    }
  }
  // Test the factory for null before use, since runCommand takes it by reference.
  return {nullptr, nullptr};
}
