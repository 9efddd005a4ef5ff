/*
 * Builds the request codes sent to the camera driver and checks them at compile time against the
 * driver's own constants.
 */
#pragma once
// Driver requests of the camera driver.
#include "camdriver/deviceio.h"
#include "camdriver/interface_classes.h"

constexpr DWORD IOCTL_CAMERA_RESET = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CAMERA_QUERY = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CAMERA_GET_STATE = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x803, METHOD_BUFFERED, FILE_ANY_ACCESS);

constexpr DWORD kCameraQuerySize = 4096;

// If either side changes a code alone, the build stops here instead of sending the driver a wrong
// request.
static_assert(IOCTL_CAMERA_RESET == camdriver::kRequestReset && IOCTL_CAMERA_QUERY == camdriver::kRequestQuery &&
                  IOCTL_CAMERA_GET_STATE == camdriver::kRequestGetState,
              "the driver's request codes");
