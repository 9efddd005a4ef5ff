#pragma once
// The real transport of a model for tests against the simulated camera, with its transfer time-out.
#include <memory>

#include "device_d3k.h"
#include "device_d3kx.h"

inline std::unique_ptr<AbstDevice> makeDriverTransport(WORD model, DWORD timeoutMs) {
  if (model == 2) {
    auto d3kx = std::make_unique<CDeviceD3kx>();
    d3kx->SetTimeout(timeoutMs);
    return d3kx;
  }
  auto single = std::make_unique<CDeviceD3k>();
  single->SetTimeout(timeoutMs);
  return single;
}
