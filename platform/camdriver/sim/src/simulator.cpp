/*
 * Keeps a set of simulated cameras below one private device root and hands out their device paths.
 * The constructor settles the root first; plugging then checks the model, installs its driver,
 * stores the camera and calls the camera's own plug. The mutex guards the camera list and the path
 * counter.
 */
#include "camsim/simulator.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "camdriver/device_root.h"
#include "camdriver/interface_classes.h"
#include "winsys/runtime.h"

namespace camsim {

Simulator::Simulator(std::string deviceRoot) : root_(deviceRoot.empty() ? camdriver::deviceRoot() : deviceRoot) {
  std::error_code error;
  if (!std::filesystem::exists(root_, error)) {
    std::filesystem::create_directories(std::filesystem::path(root_).parent_path(), error);
    ::mkdir(root_.c_str(), 0700);
  }
  const std::string refused = winsys::checkPrivateDirectory(root_);
  if (!refused.empty()) throw std::runtime_error("device root " + root_ + " refused: " + refused);
}

Simulator::~Simulator() {
  // Declared outside the locked block so the cameras are destroyed after the mutex is released; a
  // camera that calls back into a locking method here would otherwise deadlock.
  std::vector<std::unique_ptr<SimCamera>> cameras;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cameras.swap(cameras_);
  }
}

SimCamera& Simulator::plug(int model) { return plug(CameraConfig::forModel(model)); }

SimCamera& Simulator::plug(const CameraConfig& config) {
  if (!camdriver::interfaceClassOfModel(config.model)) throw std::invalid_argument("no camera model " + std::to_string(config.model));
  installDriver(config.model);
  SimCamera* camera;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids are list positions plus one, so camera() finds id 1 at index 0. Growing the list moves
    // the owning pointers, not the cameras, and returned references stay valid.
    cameras_.push_back(std::make_unique<SimCamera>(*this, static_cast<int>(cameras_.size()) + 1, config));
    camera = cameras_.back().get();
  }
  camera->plug();
  return *camera;
}

SimCamera* Simulator::camera(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return id >= 1 && static_cast<std::size_t>(id) <= cameras_.size() ? cameras_[id - 1].get() : nullptr;
}

std::vector<SimCamera*> Simulator::cameras() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SimCamera*> all;
  for (const auto& camera : cameras_) all.push_back(camera.get());
  return all;
}

std::string Simulator::nextDevicePath(int model) {
  std::lock_guard<std::mutex> lock(mutex_);
  char name[16];
  std::snprintf(name, sizeof name, "dev%04d", nextInstance_++);
  return camdriver::interfaceClassFolder(root_, *camdriver::interfaceClassOfModel(model)) + "/" + name;
}

}  // namespace camsim
