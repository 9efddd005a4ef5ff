#include "model_transports.h"

#include <memory>
#include <mutex>

#include "device_d3k.h"
#include "device_d3kx.h"

namespace {

// Constant-initialised, so destroyed after every object built at run time, the controller included:
// cameras are closed while their transports still exist.
std::unique_ptr<AbstDevice> transports[5];
std::mutex transportsMutex;

}  // namespace

AbstDevice* modelTransport(WORD modelId) {
  if (modelId < 1 || modelId > 4) return nullptr;
  std::lock_guard<std::mutex> lock(transportsMutex);
  std::unique_ptr<AbstDevice>& transport = transports[modelId];
  if (!transport) {
    switch (modelId) {
      case 1: transport = std::make_unique<CDeviceD3k>(); break;
      case 2: transport = std::make_unique<CDeviceD3kx>(); break;
      case 3: transport = std::make_unique<CDeviceV20q>(); break;
      default: transport = std::make_unique<CDeviceV40q>(); break;
    }
  }
  return transport.get();
}
