#pragma once
// The camera devices the plug-in can open: at most the one document camera, present when the camera
// control can be created in this process.
#include <functional>
#include <string>
#include <vector>

struct DeviceEntry {
  std::u16string displayName;
  std::u16string deviceId;
};

using DeviceList = std::vector<DeviceEntry>;

// Appends the available devices; always 0.
int getDeviceList(DeviceList& list);
bool isPresenterControlAvailable();

// Replaces the device look-up while alive (tests of lists the real look-up cannot produce).
class ScopedDeviceListSource {
public:
  explicit ScopedDeviceListSource(std::function<int(DeviceList&)> source);
  ~ScopedDeviceListSource();
  ScopedDeviceListSource(const ScopedDeviceListSource&) = delete;
  ScopedDeviceListSource& operator=(const ScopedDeviceListSource&) = delete;

private:
  std::function<int(DeviceList&)> previous_;
};

// Runs the active device look-up (the real one unless replaced).
int lookUpDevices(DeviceList& list);
