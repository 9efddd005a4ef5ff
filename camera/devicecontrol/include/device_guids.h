#pragma once
// The device-interface classes under which the camera driver publishes each model.
#include "camdriver/interface_classes.h"
#include "winsys/guid.h"
#include "winsys/types.h"

constexpr GUID GUID_DEVINTERFACE_D3K = camdriver::kInterfaceClassD3k;
constexpr GUID GUID_DEVINTERFACE_D3KX = camdriver::kInterfaceClassD3kx;
constexpr GUID GUID_DEVINTERFACE_V20Q = camdriver::kInterfaceClassV20q;
constexpr GUID GUID_DEVINTERFACE_V40Q = camdriver::kInterfaceClassV40q;

// The class of model 1 to 4; null for any other model id.
inline const GUID* ModelInterfaceGuid(WORD modelId) {
  switch (modelId) {
    case 1: return &GUID_DEVINTERFACE_D3K;
    case 2: return &GUID_DEVINTERFACE_D3KX;
    case 3: return &GUID_DEVINTERFACE_V20Q;
    case 4: return &GUID_DEVINTERFACE_V40Q;
    default: return nullptr;
  }
}
