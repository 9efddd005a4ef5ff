/*
 * Plays the device controller and its cameras for the control, answering from scripts that the
 * tests set. bind() records one controller for the process, and the create function in the
 * returned binding hands it to the control. Controller::Open makes a camera and Controller::Close
 * destroys it, along with the pictures it still has out. Pictures live in one store shared by all
 * cameras, where a token alone finds the bytes. Each camera guards its script and log with its own
 * mutex; where the store's mutex is needed too, it is taken second.
 */
#include "fake_controller.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace fake {

namespace {

// Pictures handed out by any fake camera, by token.
struct Pictures {
  std::mutex mutex;
  std::map<DWORD, std::vector<BYTE>> bytes;
  // Tokens count up across all cameras, so two cameras do not hand out the same one, and they
  // start well clear of 0.
  DWORD next = 0x100;
};
Pictures& pictures() {
  static Pictures instance;
  return instance;
}

// The pointer leads into the store and outlives the lock, so it is good only until the picture is
// released or its camera destroyed. Adding other pictures does not move it. An unknown token gives
// null and size 0.
const BYTE* pictureBytes(DWORD token, DWORD* size) {
  Pictures& all = pictures();
  std::lock_guard<std::mutex> lock(all.mutex);
  auto found = all.bytes.find(token);
  if (size) *size = found == all.bytes.end() ? 0 : static_cast<DWORD>(found->second.size());
  return found == all.bytes.end() ? nullptr : found->second.data();
}

// Not owned. The latest bind() wins, and the controller's destructor clears it.
Controller* boundController = nullptr;
// Never reset, so callers compare two readings.
std::atomic<int> releaseCount{0};

int create(IDeviceControl** out) {
  *out = boundController;
  // Reports success even when the controller handed out is null.
  return 1;
}
// Only counts: the controller belongs to the test and must survive this.
void release(IDeviceControl*) { ++releaseCount; }

// Returns the bytes written with the terminator, so u"none" gives (4 + 1) * 2 = 10. The length is
// not checked: the field must have room for the text and its terminator.
int copyName(WCHAR* field, const std::u16string& text) {
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = 0;
  return static_cast<int>((text.size() + 1) * sizeof(WCHAR));
}

}  // namespace

// The size must be at least 2 for the opening bytes. Height and width go high byte first, so 768
// becomes 03 00. A marker that runs past the end is cut: size 24 with sofAt 20 keeps its first
// four bytes.
std::vector<BYTE> picture(WORD height, WORD width, std::size_t sofAt, std::size_t size) {
  std::vector<BYTE> bytes(size, 0x11);
  bytes[0] = 0xFF;
  bytes[1] = 0xD8;
  const BYTE marker[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, BYTE(height >> 8), BYTE(height), BYTE(width >> 8), BYTE(width)};
  for (std::size_t i = 0; i < sizeof marker && sofAt + i < size; ++i) bytes[sofAt + i] = marker[i];
  return bytes;
}

Camera::~Camera() {
  // A closed camera's pictures go with it.
  Pictures& all = pictures();
  std::lock_guard<std::mutex> lock(all.mutex);
  for (DWORD token : tokens_) all.bytes.erase(token);
}

// The change runs under the camera's mutex, which is not recursive, so it must not call the
// camera's own methods.
void Camera::script(const std::function<void(Script&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(script_);
}

std::vector<DWORD> Camera::codes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return codes_;
}
int Camera::opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}
int Camera::closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}
LONG Camera::lastResolution() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastResolution_;
}
std::size_t Camera::picturesOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_.size();
}
// Clears only the control codes; the open and close counts and the last resolution stay.
void Camera::clearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  codes_.clear();
}

int Camera::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++opens_;
  return script_.openResult;
}

int Camera::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++closes_;
  return 1;
}

int Camera::Control(DWORD code, void* argument) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged before the answer is chosen, so failed requests appear in the log too.
  codes_.push_back(code);
  switch (code) {
    case DEVCTL_GET_STATE:
      if (script_.stateFails || !argument) return devctl::asResult(DEVERR_INVALID_ARGUMENT);
      *static_cast<DWORD*>(argument) = script_.state;
      return 0;
    case DEVCTL_GET_MODEL_NAME: {
      auto* out = static_cast<ModelNameData*>(argument);
      *out = script_.name;
      if (script_.nameResult != -1) return script_.nameResult;
      return static_cast<int>((std::u16string_view(out->name).size() + 1) * sizeof(WCHAR));
    }
    case DEVCTL_GET_VERSION: {
      auto* out = static_cast<FirmwareVersionData*>(argument);
      // Saved first because the next assignment overwrites the whole structure, the caller's part
      // included. Part 7, for example, reads versions[0] and still comes back as 7.
      const WORD part = out->part;
      *out = script_.versions[part <= 3 ? part : 0];
      out->part = part;
      if (part == 0 || part > 3 || out->label[0] == 0) copyName(out->label, u"none");
      return script_.versionResult;
    }
    case DEVCTL_L_GET_PICTURE:
    case DEVCTL_M_GET_PICTURE:
      return takePicture(code, argument);
    case DEVCTL_L_RELEASE_PICTURE:
    case DEVCTL_M_RELEASE_PICTURE:
      return release(argument);
    default:
      return script_.commandResult;
  }
}

// Called from Control with mutex_ held, as is release(). The resolution is noted before the
// scripted error, so a refused picture records it as well.
int Camera::takePicture(DWORD code, void* argument) {
  auto* out = static_cast<JpegPictureData*>(argument);  // the longer structure begins alike
  if (code == DEVCTL_M_GET_PICTURE) lastResolution_ = static_cast<JpegPictureDataEx*>(argument)->resolution;
  if (script_.pictureError) return devctl::asResult(script_.pictureError);
  Pictures& all = pictures();
  std::lock_guard<std::mutex> lock(all.mutex);
  const DWORD token = all.next++;
  all.bytes[token] = script_.picture;
  tokens_.push_back(token);
  // A scripted size changes only what is reported, not the stored bytes, so the two can disagree.
  out->size = script_.reportedSize >= 0 ? script_.reportedSize : static_cast<LONG>(script_.picture.size());
  out->data = token;
  return out->size;
}

// A token this camera does not hold is ignored. The scripted result is returned either way, so a
// release that reports failure has still removed the picture.
int Camera::release(void* argument) {
  const DWORD token = static_cast<JpegPictureData*>(argument)->data;
  auto found = std::find(tokens_.begin(), tokens_.end(), token);
  if (found != tokens_.end()) {
    tokens_.erase(found);
    Pictures& all = pictures();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.bytes.erase(token);
  }
  return script_.releaseResult;
}

Controller::Controller() = default;
Controller::~Controller() {
  // Only the controller still bound clears the binding, so destroying an older one leaves its
  // successor in place.
  if (boundController == this) boundController = nullptr;
}

Camera* Controller::camera(WORD model) {
  auto found = cameras_.find(model);
  return found == cameras_.end() ? nullptr : found->second.get();
}

int Controller::Open(WORD modelId) {
  if (std::find(installed.begin(), installed.end(), modelId) == installed.end() || camera(modelId)) {
    return DEVCTRL_E_NOT_FOUND;
  }
  auto made = std::make_unique<Camera>(modelId);
  // The scripted result governs this first open only. If it is not 1 the new camera is dropped
  // before it enters the map; otherwise later opens answer 1 until a test scripts them anew.
  made->script([&](Camera::Script& s) { s.openResult = cameraOpenResult; });
  if (made->Open() != 1) return DEVCTRL_E_NOT_FOUND;
  made->script([](Camera::Script& s) { s.openResult = 1; });
  cameras_[modelId] = std::move(made);
  return 0;
}

int Controller::Close(WORD modelId) {
  auto found = cameras_.find(modelId);
  if (found == cameras_.end()) return -1;
  found->second->Close();
  cameras_.erase(found);
  return 0;
}

void Controller::GetVersion(LONG* out) { std::copy(version, version + 3, out); }

int Controller::IsSupported(WORD modelId) {
  return std::find(installed.begin(), installed.end(), modelId) != installed.end() ? 1 : 0;
}

ControllerBinding bind(Controller* controller) {
  boundController = controller;
  return {&create, &release, &pictureBytes};
}

int releases() { return releaseCount; }

}  // namespace fake
