/*
 * Runs each registry operation as one transaction on the store. onKey resolves the handle, checks
 * its access rights and splits the path; inside the transaction it then checks that the key still
 * exists, walks down to the target and runs the operation's lambda there. Any result other than
 * ERROR_SUCCESS rolls the transaction back, so a lambda's return value decides whether its writes
 * stay. Opening and creating share openTarget, which makes the handle only after the transaction
 * has ended.
 */
#include "registry_ops.h"

#include <functional>
#include <vector>

#include "registry_keys.h"

namespace winsys::reg {
namespace {

using KeyBody = std::function<LONG(Transaction&, KeyId)>;

// Follows names down from a key; creates the missing ones when `created` is given (and tells whether
// any was), else stops with ERROR_FILE_NOT_FOUND at the first missing one. A key that would lie
// deeper than kMaxKeyDepth is not created: ERROR_INVALID_PARAMETER.
LONG descend(Transaction& transaction, KeyId from, const std::vector<std::string>& names, KeyId& target,
             bool* created) {
  target = from;
  // Everything below a key just created is missing too, so one check covers the rest of the path.
  bool depthChecked = false;  // the first missing level answers for all the levels below it
  for (std::size_t level = 0; level < names.size(); ++level) {
    const std::string& name = names[level];
    if (const std::optional<KeyId> child = transaction.findSubKey(target, name)) {
      target = *child;
    } else if (created) {
      // The sum is the depth the last name would get: with target at depth 3 and names 2 to 4 of
      // five still missing, 3 + (5 - 2) = 6.
      if (!depthChecked && transaction.depth(target) + (names.size() - level) > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
      depthChecked = true;
      target = transaction.addSubKey(target, name);
      *created = true;
    } else {
      return ERROR_FILE_NOT_FOUND;
    }
  }
  return ERROR_SUCCESS;
}

// Runs body on the key that subKey names below key, in one transaction. `required` are the access
// rights the handle must have been opened with.
LONG onKey(HKEY key, const char* subKey, Access access, REGSAM required, const KeyBody& body,
           bool* created = nullptr) {
  KeyRef ref;
  if (const LONG error = resolveKey(key, ref)) return error;
  // Each required bit must be present; a required mask of 0 lets every resolved handle through.
  if ((ref.access & required) != required) return ERROR_ACCESS_DENIED;
  std::vector<std::string> names;
  if (const LONG error = splitKeyPath(subKey, names)) return error;
  return runTransaction(access, [&](Transaction& transaction) -> LONG {
    // Checked in the same transaction as the work, so no other process can delete the key in
    // between.
    if (const LONG error = checkKeyAlive(transaction, ref)) return error;
    KeyId target = 0;
    if (const LONG error = descend(transaction, ref.id, names, target, created)) return error;
    return body(transaction, target);
  });
}

// Relies on the hive ids being consecutive, 1 to 3 in the schema.
bool isHiveRoot(KeyId id) { return id >= kClassesRootId && id <= kLocalMachineId; }

// Opens a handle on the key, once the transaction that found it has ended.
LONG openTarget(HKEY parent, const char* subKey, Access access, REGSAM keyAccess, HKEY& result, bool* created) {
  std::string path;
  KeyId id = 0;
  const LONG error = onKey(
      parent, subKey, access, 0,
      [&](Transaction& transaction, KeyId target) {
        // Taken from the connection in use, because the registry path is read from the environment
        // again on every transaction and may differ by the time the handle is made.
        path = transaction.path();
        id = target;
        return static_cast<LONG>(ERROR_SUCCESS);
      },
      created);
  // The lambda may have filled path and id although the commit then failed, so only the result
  // tells whether the key is there.
  if (error != ERROR_SUCCESS) return error;
  result = openKeyHandle(path, id, keyAccess);
  return ERROR_SUCCESS;
}

}  // namespace

LONG openKey(HKEY parent, const char* subKey, REGSAM access, HKEY& result) {
  return openTarget(parent, subKey, Access::Read, access, result, nullptr);
}

LONG createKey(HKEY parent, const char* subKey, REGSAM access, HKEY& result, DWORD& disposition) {
  // Most calls find the key: try without taking the write lock first.
  LONG error = openKey(parent, subKey, access, result);
  bool created = false;
  // Another process may create the key between the two attempts; the walk then finds it, created
  // stays false and the caller is told the key existed. One new level anywhere in the path is
  // enough to report a new key.
  if (error == ERROR_FILE_NOT_FOUND) error = openTarget(parent, subKey, Access::Write, access, result, &created);
  if (error == ERROR_SUCCESS) disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return error;
}

LONG deleteKey(HKEY parent, const char* subKey) {
  // Null is refused, but an empty string passes and targets the handle's own key.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return onKey(parent, subKey, Access::Write, 0, [](Transaction& transaction, KeyId target) -> LONG {
    if (isHiveRoot(target) || transaction.hasSubKeys(target)) return ERROR_ACCESS_DENIED;
    transaction.removeKey(target);
    return ERROR_SUCCESS;
  });
}

LONG deleteTree(HKEY parent, const char* subKey) {
  std::vector<std::string> names;
  if (const LONG error = splitKeyPath(subKey, names)) return error;
  // The path is split here only to learn whether it names anything; onKey splits it again for the
  // walk.
  const bool itself = names.empty();
  return onKey(parent, subKey, Access::Write, 0, [itself](Transaction& transaction, KeyId target) -> LONG {
    // Without a name the key stays and loses its values and everything below it, so a hive
    // survives. With a name the target was found as a child of another key, which a hive never is.
    if (itself)
      transaction.clearKey(target);
    else
      transaction.removeKey(target);
    return ERROR_SUCCESS;
  });
}

LONG queryValue(HKEY key, const char* subKey, const std::string& name, Value& value) {
  return onKey(key, subKey, Access::Read, 0, [&](Transaction& transaction, KeyId target) -> LONG {
    std::optional<Value> found = transaction.findValue(target, name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    value = std::move(*found);
    return ERROR_SUCCESS;
  });
}

LONG setValue(HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  return onKey(key, nullptr, Access::Write, KEY_SET_VALUE, [&](Transaction& transaction, KeyId target) -> LONG {
    // An existing value is updated in its row, so it keeps its stored name and its place in the
    // enumeration.
    transaction.putValue(target, name, type, data, size);
    return ERROR_SUCCESS;
  });
}

LONG deleteValue(HKEY key, const std::string& name) {
  return onKey(key, nullptr, Access::Write, KEY_SET_VALUE, [&](Transaction& transaction, KeyId target) -> LONG {
    return transaction.removeValue(target, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG subKeyAt(HKEY key, DWORD index, std::string& name) {
  return onKey(key, nullptr, Access::Read, 0, [&](Transaction& transaction, KeyId target) -> LONG {
    // Indexes start at 0 and follow the case-folded names. Each call is its own transaction, so
    // deleting an entry between calls shifts the later ones down by one.
    std::optional<std::string> found = transaction.subKeyAt(target, index);
    if (!found) return ERROR_NO_MORE_ITEMS;
    name = std::move(*found);
    return ERROR_SUCCESS;
  });
}

LONG valueAt(HKEY key, DWORD index, Value& value) {
  return onKey(key, nullptr, Access::Read, 0, [&](Transaction& transaction, KeyId target) -> LONG {
    std::optional<Value> found = transaction.valueAt(target, index);
    if (!found) return ERROR_NO_MORE_ITEMS;
    value = std::move(*found);
    return ERROR_SUCCESS;
  });
}

LONG keyInfo(HKEY key, KeyInfo& info) {
  return onKey(key, nullptr, Access::Read, 0, [&](Transaction& transaction, KeyId target) -> LONG {
    // The name lengths are in UTF-8 bytes without a terminator, so a wide caller cannot take them
    // as character counts.
    info = transaction.info(target);
    return ERROR_SUCCESS;
  });
}

}  // namespace winsys::reg
