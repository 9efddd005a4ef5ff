#pragma once
// Control codes of the camera objects, their argument structures and the DEVERR error codes.
//
// Codes follow the BSD ioctl encoding: direction in bits 31-29, the argument size (7 bits) in
// bits 22-16, a group letter in bits 15-8 and a number in bits 7-0.
#include <cstddef>

#include "winsys/types.h"

namespace devctl {

constexpr DWORD kIocVoid = 0x20000000u;  // no argument
constexpr DWORD kIocOut = 0x40000000u;   // the library writes the argument
constexpr DWORD kIocIn = 0x80000000u;    // the library reads the argument
constexpr DWORD kIocSizeMask = 0x7Fu;

constexpr DWORD ioctlCode(DWORD direction, char group, DWORD number, std::size_t size) {
  return direction | ((static_cast<DWORD>(size) & kIocSizeMask) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(group)) << 8) | number;
}
constexpr DWORD ioNone(char group, DWORD number) { return ioctlCode(kIocVoid, group, number, 0); }
template <class T>
constexpr DWORD ioOut(char group, DWORD number) { return ioctlCode(kIocOut, group, number, sizeof(T)); }
template <class T>
constexpr DWORD ioIn(char group, DWORD number) { return ioctlCode(kIocIn, group, number, sizeof(T)); }

constexpr char codeGroup(DWORD code) { return static_cast<char>((code >> 8) & 0xFFu); }
constexpr DWORD codeNumber(DWORD code) { return code & 0xFFu; }

constexpr char kGroupDriver = 'K';      // driver information, all models
constexpr char kGroupCamera = 'L';      // camera of models 1, 3, 4
constexpr char kGroupCameraD3kx = 'M';  // camera of model 2

}  // namespace devctl

// Argument structures. Their layouts are shared with the clients and must not change. Where the
// clients' original 32-bit layout held an address, the 32-bit field holds a token (a picture is
// identified by its token; see picture_access.h for reading its bytes).
struct JpegPictureData {
  LONG size;   // bytes of the picture
  DWORD data;  // picture token; 0 = none
};

struct JpegPictureDataEx {
  LONG size;
  DWORD data;
  LONG resolution;  // 0 to 3 (in)
};

constexpr std::size_t kDeviceTextUnits = 50;

struct ModelNameData {
  WORD modelId;
  WCHAR name[kDeviceTextUnits];
};

struct FirmwareVersionData {
  WORD part;  // 1 to 3 (in)
  WCHAR label[kDeviceTextUnits];
  WCHAR version[kDeviceTextUnits];
};

struct DriverVersionData {
  LONG major;
  LONG minor;
  LONG build;
};

static_assert(sizeof(JpegPictureData) == 8 && offsetof(JpegPictureData, data) == 4, "JpegPictureData layout");
static_assert(sizeof(JpegPictureDataEx) == 12 && offsetof(JpegPictureDataEx, resolution) == 8,
              "JpegPictureDataEx layout");
static_assert(sizeof(ModelNameData) == 102 && offsetof(ModelNameData, name) == 2, "ModelNameData layout");
static_assert(sizeof(FirmwareVersionData) == 202 && offsetof(FirmwareVersionData, label) == 2 &&
                  offsetof(FirmwareVersionData, version) == 102,
              "FirmwareVersionData layout");
static_assert(sizeof(DriverVersionData) == 12 && offsetof(DriverVersionData, build) == 8, "DriverVersionData layout");

// Driver information (all models).
constexpr DWORD DEVCTL_GET_STATE = devctl::ioOut<DWORD>('K', 0x01);
constexpr DWORD DEVCTL_USB_RESET = devctl::ioNone('K', 0x02);
constexpr DWORD DEVCTL_GET_MODEL_NAME = devctl::ioOut<ModelNameData>('K', 0x03);
constexpr DWORD DEVCTL_GET_VERSION = devctl::ioOut<FirmwareVersionData>('K', 0x04);
constexpr DWORD DEVCTL_GET_DRIVER_VERSION = devctl::ioOut<DriverVersionData>('K', 0x05);

// Cameras of models 1, 3 and 4.
constexpr DWORD DEVCTL_L_GET_PICTURE = devctl::ioOut<JpegPictureData>('L', 0x01);
constexpr DWORD DEVCTL_L_RELEASE_PICTURE = devctl::ioIn<JpegPictureData>('L', 0x02);
constexpr DWORD DEVCTL_L_ZOOM_WIDE = devctl::ioNone('L', 0x03);
constexpr DWORD DEVCTL_L_ZOOM_TELE = devctl::ioNone('L', 0x04);
constexpr DWORD DEVCTL_L_ZOOM_STOP = devctl::ioNone('L', 0x05);
constexpr DWORD DEVCTL_L_IRIS_OPEN = devctl::ioNone('L', 0x06);
constexpr DWORD DEVCTL_L_IRIS_CLOSE = devctl::ioNone('L', 0x07);
constexpr DWORD DEVCTL_L_IRIS_NORMAL = devctl::ioNone('L', 0x08);
constexpr DWORD DEVCTL_L_IRIS_STOP = devctl::ioNone('L', 0x09);
constexpr DWORD DEVCTL_L_FOCUS_DOWN = devctl::ioNone('L', 0x0A);
constexpr DWORD DEVCTL_L_FOCUS_UP = devctl::ioNone('L', 0x0B);
constexpr DWORD DEVCTL_L_FOCUS_STOP = devctl::ioNone('L', 0x0C);
constexpr DWORD DEVCTL_L_AUTO_FOCUS = devctl::ioNone('L', 0x0D);

// Cameras of model 2.
constexpr DWORD DEVCTL_M_GET_PICTURE = devctl::ioOut<JpegPictureDataEx>('M', 0x01);
constexpr DWORD DEVCTL_M_RELEASE_PICTURE = devctl::ioIn<JpegPictureDataEx>('M', 0x02);
constexpr DWORD DEVCTL_M_ZOOM_WIDE = devctl::ioNone('M', 0x04);
constexpr DWORD DEVCTL_M_ZOOM_TELE = devctl::ioNone('M', 0x05);
constexpr DWORD DEVCTL_M_ZOOM_STOP = devctl::ioNone('M', 0x06);
constexpr DWORD DEVCTL_M_IRIS_OPEN = devctl::ioNone('M', 0x07);
constexpr DWORD DEVCTL_M_IRIS_CLOSE = devctl::ioNone('M', 0x08);
constexpr DWORD DEVCTL_M_IRIS_NORMAL = devctl::ioNone('M', 0x09);
constexpr DWORD DEVCTL_M_IRIS_STOP = devctl::ioNone('M', 0x0A);
constexpr DWORD DEVCTL_M_FOCUS_DOWN = devctl::ioNone('M', 0x0B);
constexpr DWORD DEVCTL_M_FOCUS_UP = devctl::ioNone('M', 0x0C);
constexpr DWORD DEVCTL_M_FOCUS_STOP = devctl::ioNone('M', 0x0D);
constexpr DWORD DEVCTL_M_AUTO_FOCUS = devctl::ioNone('M', 0x0E);

// Error codes of the device controller: results of the control codes and the cameras' last error.
constexpr DWORD DEVERR_NO_INTERFACE = 0x81010003u;
constexpr DWORD DEVERR_OPEN_FAILED = 0x81010004u;
constexpr DWORD DEVERR_CREATEFILE_FAILED = 0x81010005u;
constexpr DWORD DEVERR_INVALID_ARGUMENT = 0x81020001u;
constexpr DWORD DEVERR_IOCTL_TIMEOUT = 0x81020003u;
constexpr DWORD DEVERR_IOCTL_NOT_SUPPORTED = 0x81020004u;
constexpr DWORD DEVERR_READ_FAILED = 0x81030001u;
constexpr DWORD DEVERR_READ_TIMEOUT = 0x81030003u;
constexpr DWORD DEVERR_NO_PICTURE = 0x81030004u;
constexpr DWORD DEVERR_WRITE_FAILED = 0x81040001u;
constexpr DWORD DEVERR_WRITE_TIMEOUT = 0x81040002u;
constexpr DWORD DEVERR_OUT_OF_MEMORY = 0x810F0001u;
constexpr DWORD DEVERR_CREATE_EVENT_FAILED = 0x810F0004u;
constexpr DWORD DEVERR_WAIT_ABANDONED = 0x810F0005u;

namespace devctl {
// A DEVERR code as the int result of a control code (negative).
constexpr int asResult(DWORD error) { return static_cast<int>(error); }
}  // namespace devctl
