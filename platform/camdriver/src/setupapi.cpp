/*
 * Answers device-interface queries in the style of SetupAPI from a folder tree. Creating a set
 * takes a snapshot of the folders that hold a control socket, and the later calls on that set read
 * only the snapshot. The enumeration index travels in the Reserved field of the interface data and
 * picks the path when the detail call brings it back with the same set. Callers create a set,
 * enumerate until ERROR_NO_MORE_ITEMS, fetch details and destroy the set.
 */
#include "camdriver/setupapi.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "camdriver/device_root.h"
#include "camdriver/testing.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/runtime.h"

namespace camdriver {
namespace {

// One pending failure for the whole process; a new injection replaces it. A count of 0 is
// inactive, a positive count is used up call by call, and a negative one keeps failing until
// replaced.
struct SetupFailure {
  std::mutex mutex;
  std::string operation;
  DWORD error = 0;
  int count = 0;
};

SetupFailure& setupFailure() {
  static SetupFailure instance;
  return instance;
}

bool injectedFailure(const char* operation) {
  SetupFailure& f = setupFailure();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Calls to other operations leave the count alone, so a count of 1 waits for the named
  // operation.
  if (f.count == 0 || f.operation != operation) return false;
  if (f.count > 0) --f.count;
  SetLastError(f.error);
  return true;
}

// No method changes paths_ after construction, so an index handed out stays valid for the life of
// the set even when devices come and go.
class DeviceInfoSet : public winsys::KernelObject {
public:
  DeviceInfoSet(const GUID& interfaceClass, std::vector<std::string> paths)
      : interfaceClass_(interfaceClass), paths_(std::move(paths)) {}
  const GUID& interfaceClass() const { return interfaceClass_; }
  const std::vector<std::string>& paths() const { return paths_; }

private:
  GUID interfaceClass_;
  std::vector<std::string> paths_;
};

bool isSocket(const std::string& path) {
  struct stat info {};
  // lstat does not follow symbolic links, so a link that points to a socket is not accepted.
  return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Present interfaces of one class, in name order. Folders being set up or taken down start with '.'.
std::vector<std::string> presentInterfaces(const std::string& classFolder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads do not throw for a missing or unreadable folder; the loop ends and
  // the names found so far are returned.
  for (std::filesystem::directory_iterator it(classFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (!isSocket(it->path().string() + "/" + kControlEndpoint)) continue;
    names.push_back(name);
    if (names.size() >= 4 * kMaxInterfacesPerClass) break;  // a flooded folder is not read to its end
  }
  // Directory order is unspecified, so sorting comes before the cut: with a bound of 2, names read
  // as c, a, b give a and b.
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxInterfacesPerClass) names.resize(kMaxInterfacesPerClass);
  for (std::string& name : names) name = classFolder + "/" + name;
  return names;
}

// The shared_ptr keeps the set alive for the whole call, even if another thread closes the handle
// meanwhile.
std::shared_ptr<DeviceInfoSet> lookupSet(HDEVINFO set) {
  auto object = winsys::lookupHandleAs<DeviceInfoSet>(set);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// The interface that an SP_DEVICE_INTERFACE_DATA from this set names, or null.
const std::string* interfacePath(const DeviceInfoSet& set, const SP_DEVICE_INTERFACE_DATA* data) {
  // Reserved comes back from the caller's memory, so it is range-checked before it indexes the
  // paths. The returned pointer refers into the set and must not outlive it.
  if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || data->Reserved >= set.paths().size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &set.paths()[data->Reserved];
}

template <class Detail, class Char>
BOOL interfaceDetail(HDEVINFO handle, SP_DEVICE_INTERFACE_DATA* data, Detail* detail, DWORD detailSize,
                     DWORD* requiredSize) {
  auto set = lookupSet(handle);
  if (!set) return FALSE;
  const std::string* path = interfacePath(*set, data);
  if (!path) return FALSE;
  // Counted from the offset of DevicePath, not from sizeof(Detail), which may include padding. A
  // path of 20 characters needs that offset plus 21 characters of the chosen width.
  const std::size_t needed = offsetof(Detail, DevicePath) + (path->size() + 1) * sizeof(Char);
  // Written before the buffer is judged, so a first call with a null detail learns the size
  // although it fails.
  if (requiredSize) *requiredSize = static_cast<DWORD>(needed);
  if (!detail || detailSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // cbSize is the fixed size of the structure, not of the buffer, and is read only once the buffer
  // is known to be long enough.
  if (detail->cbSize != sizeof(Detail)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Device paths are plain ASCII below the device root; the wide form widens each byte.
  Char* out = detail->DevicePath;
  // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9 in the wide
  // form.
  for (std::size_t i = 0; i < path->size(); ++i) out[i] = static_cast<Char>(static_cast<unsigned char>((*path)[i]));
  out[path->size()] = 0;
  return TRUE;
}

}  // namespace

void injectSetupFailure(const std::string& operation, DWORD error, int count) {
  SetupFailure& f = setupFailure();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.operation = operation;
  f.error = error;
  f.count = count;
}

}  // namespace camdriver

using camdriver::injectedFailure;

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, LPCSTR, void*, DWORD flags) {
  if (injectedFailure("SetupDiGetClassDevsA")) return INVALID_HANDLE_VALUE;
  // Only a lookup of one interface class is served. DIGCF_PRESENT is not consulted, since absent
  // interfaces are never listed.
  if (!classGuid || !(flags & DIGCF_DEVICEINTERFACE) || (flags & DIGCF_ALLCLASSES)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string root;
  try {
    root = camdriver::deviceRoot();
  } catch (const winsys::RuntimeDirError&) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> paths;
  std::error_code missing;
  // A root that does not exist means that no device was ever set up: the caller gets a valid,
  // empty set, not an error.
  if (std::filesystem::exists(root, missing)) {
    if (!winsys::checkPrivateDirectory(root).empty()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    paths = camdriver::presentInterfaces(camdriver::interfaceClassFolder(root, *classGuid));
  }
  SetLastError(ERROR_SUCCESS);
  return winsys::insertHandle(std::make_shared<camdriver::DeviceInfoSet>(*classGuid, std::move(paths)));
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, SP_DEVINFO_DATA*, const GUID* classGuid, DWORD index,
                                 SP_DEVICE_INTERFACE_DATA* data) {
  if (injectedFailure("SetupDiEnumDeviceInterfaces")) return FALSE;
  auto set = camdriver::lookupSet(handle);
  if (!set) return FALSE;
  if (!classGuid || !data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Asking for a class other than the set's ends the enumeration like an index past the end, so a
  // caller's loop simply stops.
  if (*classGuid != set->interfaceClass() || index >= set->paths().size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  data->InterfaceClassGuid = *classGuid;
  data->Flags = SPINT_ACTIVE;
  data->Reserved = index;
  return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA*) {
  if (injectedFailure("SetupDiGetDeviceInterfaceDetailA")) return FALSE;
  return camdriver::interfaceDetail<SP_DEVICE_INTERFACE_DETAIL_DATA_A, CHAR>(set, data, detail, detailSize,
                                                                             requiredSize);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA*) {
  if (injectedFailure("SetupDiGetDeviceInterfaceDetailW")) return FALSE;
  return camdriver::interfaceDetail<SP_DEVICE_INTERFACE_DETAIL_DATA_W, WCHAR>(set, data, detail, detailSize,
                                                                              requiredSize);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  // The type is checked first so that a handle to some other kind of object is not closed through
  // this call.
  if (!winsys::lookupHandleAs<camdriver::DeviceInfoSet>(set)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(set);
}
