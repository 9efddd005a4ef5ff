/*
 * Finds out whether the camera control can be created and, if so, reports one fixed device entry.
 * Callers use lookUpDevices, which runs the function held in source(): getDeviceList, unless a
 * ScopedDeviceListSource has replaced it.
 */
#include "devicelist.h"

#include "com/activation.h"
#include "com/init.h"
#include "com/unknown.h"
#include "presenter_control.h"

namespace {

std::function<int(DeviceList&)>& source() {
  static std::function<int(DeviceList&)> current = getDeviceList;
  return current;
}

}  // namespace

bool isPresenterControlAvailable() {
  // The calling thread may not be set up for objects yet; this keeps the set-up balanced.
  const com::ScopedInit init;
  IUnknown* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_PresenterControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<LPVOID*>(&object))) ||
      !object)
    return false;
  IUnknown* second = nullptr;
  // The object must also hand out IDispatch on a second request. Each pointer obtained holds its
  // own reference, so both are released, and before init is destroyed.
  const bool available = SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&second))) && second;
  if (second) second->Release();
  object->Release();
  return available;
}

int getDeviceList(DeviceList& list) {
  // Appends without clearing, so entries already in the list stay.
  if (isPresenterControlAvailable()) list.push_back(DeviceEntry{u"Zamo Document Camera", u"@Zamo"});
  return 0;
}

ScopedDeviceListSource::ScopedDeviceListSource(std::function<int(DeviceList&)> replacement)
    : previous_(source()) {
  source() = std::move(replacement);
}

ScopedDeviceListSource::~ScopedDeviceListSource() { source() = previous_; }

int lookUpDevices(DeviceList& list) { return source()(list); }
