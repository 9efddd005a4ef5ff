/*
 * Connects key handles with the ids of stored keys and splits key paths into names. An opened
 * handle leads to a KeyObject that keeps the path, id and access given at opening. resolveKey
 * turns it, or a predefined key, into a KeyRef, and checkKeyAlive tests that against a
 * transaction, because the key may have been deleted since it was opened.
 */
#include "registry_keys.h"

#include <memory>

#include "winsys/handles.h"

namespace winsys::reg {
namespace {

class KeyObject : public KernelObject {
public:
  KeyObject(std::string path, KeyId id, REGSAM access) : ref_{id, false, access, std::move(path)} {}
  const KeyRef& ref() const { return ref_; }

private:
  KeyRef ref_;
};

}  // namespace

LONG resolveKey(HKEY key, KeyRef& ref) {
  const auto token = reinterpret_cast<ULONG_PTR>(key);
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    static_assert(kCurrentUserId == kClassesRootId + 1 && kLocalMachineId == kClassesRootId + 2);
    // The predefined handles are consecutive numbers from 0x80000000, so HKEY_LOCAL_MACHINE is at
    // distance 2 and gives kClassesRootId + 2. The assertion above ensures that the ids follow the
    // same order.
    ref = KeyRef{kClassesRootId + static_cast<KeyId>(token - 0x80000000u), true, KEY_ALL_ACCESS, {}};
    return ERROR_SUCCESS;
  }
  const auto object = lookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key));
  if (!object) return ERROR_INVALID_HANDLE;
  // A copy, so the caller's ref stays usable if another thread closes the handle.
  ref = object->ref();
  return ERROR_SUCCESS;
}

LONG checkKeyAlive(Transaction& transaction, const KeyRef& ref) {
  // An id counts only in the store it was opened from, so a transaction on another path reports
  // the key as deleted. Predefined keys carry no path and skip this test.
  if (!ref.predefined && (ref.path != transaction.path() || !transaction.keyExists(ref.id))) return ERROR_KEY_DELETED;
  transaction.depth(ref.id);  // a key on a cycle of parent rows reaches no hive: ERROR_BADDB
  return ERROR_SUCCESS;
}

HKEY openKeyHandle(const std::string& path, KeyId id, REGSAM access) {
  return reinterpret_cast<HKEY>(insertHandle(std::make_shared<KeyObject>(path, id, access)));
}

LONG closeKeyHandle(HKEY key) {
  // Allocates nothing, so that closing works when memory has run out.
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
    return ERROR_SUCCESS;  // the hives are never closed
  const HANDLE handle = reinterpret_cast<HANDLE>(key);
  if (!lookupHandleAs<KeyObject>(handle)) return ERROR_INVALID_HANDLE;
  // Another thread may close the same handle at once: only one removal succeeds.
  return removeHandle(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG splitKeyPath(const char* subKey, std::vector<std::string>& names) {
  names.clear();
  if (!subKey) return ERROR_SUCCESS;
  std::string path = subKey;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // Removes one leading backslash, while the loop above removes all trailing ones: "\A\B\\" gives
  // A and B, but "\\A" keeps an empty first name and fails below, as "A\\B" does. Null or nothing
  // but backslashes gives no names and succeeds.
  if (!path.empty() && path.front() == '\\') path.erase(0, 1);
  if (path.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Names found before the empty one stay in the list, so callers must not use it after an
    // error.
    if (name.empty()) return ERROR_INVALID_PARAMETER;
    names.push_back(std::move(name));
    if (end == std::string::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

}  // namespace winsys::reg
