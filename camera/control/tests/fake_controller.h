#pragma once
// A device controller and cameras whose answers the tests script, with a log of what the control asked.
// Cameras are created when their model is opened and deleted when it is closed, as the real controller
// does, so that a control touching a closed camera shows up in the sanitizer build.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controller_binding.h"

namespace fake {

// A JPEG-like picture: FF D8, filler, and a start-of-frame marker with height and width at sofAt.
std::vector<BYTE> picture(WORD height, WORD width, std::size_t sofAt = 20, std::size_t size = 600);

class Camera : public IZamoDevice {
 public:
  explicit Camera(WORD model) : model_(model) {}
  ~Camera() override;

  // Script. All answers may be changed while the control uses the camera from other threads.
  struct Script {
    DWORD state = 1;          // the connection state answered
    bool stateFails = false;  // the state query itself fails
    int openResult = 1;
    std::vector<BYTE> picture = fake::picture(768, 1024);
    LONG reportedSize = -1;  // the picture size the camera reports; -1: the picture's own
    DWORD pictureError = 0;  // a DEVERR code: the picture call fails with it and hands out nothing
    int commandResult = 0;   // zoom, iris, focus
    int releaseResult = 0;
    ModelNameData name{};
    int nameResult = -1;  // -1: the byte count of the name with its terminator
    FirmwareVersionData versions[4]{};  // by part index 0 to 3 (0 and anything above 3: "none")
    int versionResult = 10;
  };
  void script(const std::function<void(Script&)>& change);

  // Log.
  std::vector<DWORD> codes() const;  // every control code asked, in order
  int opens() const;
  int closes() const;
  LONG lastResolution() const;
  std::size_t picturesOut() const;  // handed out and not yet released
  void clearLog();

  IDeviceInfo* GetDeviceInfo() override { return nullptr; }
  WORD GetModelId() override { return model_; }
  int Open() override;
  int Close() override;
  int Read(void*, DWORD) override { return 0; }
  int Write(const void*, DWORD) override { return 0; }
  int Control(DWORD code, void* argument) override;

 private:
  int takePicture(DWORD code, void* argument);
  int release(void* argument);

  const WORD model_;
  mutable std::mutex mutex_;
  Script script_;
  std::vector<DWORD> codes_;
  int opens_ = 0;
  int closes_ = 0;
  LONG lastResolution_ = -1;
  std::vector<DWORD> tokens_;
};

class Controller : public IDeviceControl {
 public:
  // Models 1 to 4 installed; version 2.0.201.
  Controller();
  ~Controller() override;

  LONG version[3] = {2, 0, 201};
  std::vector<WORD> installed = {1, 2, 3, 4};
  int cameraOpenResult = 1;  // what a newly made camera answers to its first Open

  // The opened camera of a model, or null.
  Camera* camera(WORD model);

  int Open(WORD modelId) override;
  int Close(WORD modelId) override;
  int OpenAll() override { return 0; }
  int CheckAll() override { return 0; }
  int CloseAll() override { return 0; }
  void GetVersion(LONG* out) override;
  int IsSupported(WORD modelId) override;
  int GetInstalledCount() override { return static_cast<int>(installed.size()); }
  IZamoDevice* FindDevice(WORD modelId) override { return camera(modelId); }
  IZamoDevice* GetDevice(WORD) override { return nullptr; }

 private:
  std::map<WORD, std::unique_ptr<Camera>> cameras_;
};

// A binding to `controller` (null: none is handed out). Counts the releases.
ControllerBinding bind(Controller* controller);
int releases();

}  // namespace fake
