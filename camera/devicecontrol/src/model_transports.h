#pragma once
// The transport of each camera model: one per model and process, created on first use and
// destroyed when the library unloads (after the controller has closed every camera).
#include <array>
#include <memory>
#include <mutex>

#include "abst_device.h"
#include "ioctl_codes.h"

class ModelTransports {
public:
  static ModelTransports& instance();
  // The model's transport; null for a model without one.
  AbstDevice* forModel(WORD modelId);

private:
  friend class ScopedModelTransport;
  std::mutex mutex_;
  std::array<std::unique_ptr<AbstDevice>, 4> owned_;
  std::array<AbstDevice*, 4> replaced_{};
};

// Makes the cameras of a model that are created while it lives use another transport (tests).
class ScopedModelTransport {
public:
  ScopedModelTransport(WORD modelId, AbstDevice* transport);
  ~ScopedModelTransport();
  ScopedModelTransport(const ScopedModelTransport&) = delete;
  ScopedModelTransport& operator=(const ScopedModelTransport&) = delete;

private:
  WORD modelId_;
  AbstDevice* previous_;
};

inline AbstDevice* modelTransport(WORD modelId) { return ModelTransports::instance().forModel(modelId); }
