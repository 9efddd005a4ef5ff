#pragma once
// Key handles: the predefined hives and keys opened by callers. An opened key is an entry of the
// process's handle table, so an HKEY is a token like every other handle.
#include <string>
#include <vector>

#include "registry_store.h"
#include "winsys/registry.h"

namespace winsys::reg {

// What a key handle stands for. Predefined hives name a root in whatever database is current;
// an opened key belongs to the database it was opened in.
struct KeyRef {
  KeyId id = 0;
  bool predefined = false;
  REGSAM access = 0;
  std::string path;  // the database file, for an opened key
};

// ERROR_INVALID_HANDLE for anything but a hive or an open key.
LONG resolveKey(HKEY key, KeyRef& ref);

// Within a transaction: ERROR_KEY_DELETED when the key has been deleted since it was opened, or
// when the registry has moved to another database since; ERROR_BADDB when its way up to its hive is a
// cycle.
LONG checkKeyAlive(Transaction& transaction, const KeyRef& ref);

HKEY openKeyHandle(const std::string& path, KeyId id, REGSAM access);
LONG closeKeyHandle(HKEY key);

// Splits a subkey path at '\'. Null and empty are no names (the key itself); one leading and any
// trailing separators are tolerated; an empty name between two separators is ERROR_INVALID_PARAMETER.
LONG splitKeyPath(const char* subKey, std::vector<std::string>& names);

}  // namespace winsys::reg
