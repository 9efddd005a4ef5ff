/*
 * Hands out one transport object per camera model 1 to 4, built under a mutex when it is first
 * asked for and kept in a slot numbered model id minus one. A scoped replacement sits in a
 * parallel array and wins over the owned object until its scope ends.
 */
#include "model_transports.h"

#include "device_d3k.h"
#include "device_d3kx.h"

namespace {
bool knownModel(WORD modelId) { return modelId >= 1 && modelId <= 4; }

std::unique_ptr<AbstDevice> createTransport(WORD modelId) {
  switch (modelId) {
    case 1: return std::make_unique<CDeviceD3k>();
    case 2: return std::make_unique<CDeviceD3kx>();
    case 3: return std::make_unique<CDeviceV20q>();
    default: return std::make_unique<CDeviceV40q>();
  }
}
}  // namespace

ModelTransports& ModelTransports::instance() {
  static ModelTransports transports;
  return transports;
}

AbstDevice* ModelTransports::forModel(WORD modelId) {
  if (!knownModel(modelId)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t slot = modelId - 1u;
  if (replaced_[slot]) return replaced_[slot];
  if (!owned_[slot]) owned_[slot] = createTransport(modelId);
  return owned_[slot].get();
}

ScopedModelTransport::ScopedModelTransport(WORD modelId, AbstDevice* transport) : modelId_(modelId) {
  ModelTransports& all = ModelTransports::instance();
  std::lock_guard<std::mutex> lock(all.mutex_);
  // at() throws std::out_of_range for a model outside 1 to 4; for id 0 the unsigned subtraction
  // wraps to a huge index, which is caught as well.
  previous_ = all.replaced_.at(modelId - 1u);
  all.replaced_.at(modelId - 1u) = transport;
}

ScopedModelTransport::~ScopedModelTransport() {
  ModelTransports& all = ModelTransports::instance();
  std::lock_guard<std::mutex> lock(all.mutex_);
  all.replaced_[modelId_ - 1u] = previous_;
}
