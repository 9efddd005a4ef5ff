#pragma once
// The device-interface classes under which the camera driver publishes each camera model
// (installation data of the driver; the device controller looks cameras up by them).
#include "winsys/guid.h"

namespace camdriver {

constexpr GUID kInterfaceClassD3k = {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x01}};
constexpr GUID kInterfaceClassD3kx = {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x02}};
constexpr GUID kInterfaceClassV20q = {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x03}};
constexpr GUID kInterfaceClassV40q = {0x6C1A7E52, 0x3B0D, 0x4F1E, {0x9A, 0x47, 0x2D, 0x85, 0xC3, 0xB1, 0xE9, 0x04}};

// The class of camera model 1 to 4; null for any other model.
inline const GUID* interfaceClassOfModel(int model) {
  switch (model) {
    case 1: return &kInterfaceClassD3k;
    case 2: return &kInterfaceClassD3kx;
    case 3: return &kInterfaceClassV20q;
    case 4: return &kInterfaceClassV40q;
    default: return nullptr;
  }
}

// Driver requests of the camera driver (device type FILE_DEVICE_UNKNOWN, buffered, any access).
constexpr DWORD kRequestReset = 0x222000;     // no buffers
constexpr DWORD kRequestQuery = 0x222004;     // 4096-byte answer
constexpr DWORD kRequestGetState = 0x22200C;  // 4-byte answer: 1 connected, 0 not
constexpr DWORD kQueryAnswerSize = 4096;

// Endpoint names: the data channel of models 1, 3, 4 and the four pipes of model 2.
constexpr const char* kDataEndpoint = "LumaquilXRO";

}  // namespace camdriver
