#pragma once
// The registry's SQLite store: one connection per process, guarded by a mutex, reopened when the
// database path changes or the process has forked. Every operation runs in one transaction.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winsys/types.h"

namespace winsys::reg {

using KeyId = std::int64_t;

// The hive roots have fixed ids in every database.
constexpr KeyId kClassesRootId = 1;
constexpr KeyId kCurrentUserId = 2;
constexpr KeyId kLocalMachineId = 3;

// The deepest a key may be created below its hive, as on Windows. (Databases made before the limit
// may hold deeper trees.)
constexpr std::size_t kMaxKeyDepth = 512;

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;  // bytes of the longest subkey name
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueLength = 0;
};

// The form under which names are compared and sorted: ASCII letters upper-cased, other bytes kept.
std::string foldName(const std::string& name);

class Connection;

// The operations available inside one transaction. Database failures throw; runTransaction turns
// them into Windows errors.
class Transaction {
public:
  explicit Transaction(Connection& connection) : connection_(connection) {}

  // The database file this transaction works on.
  const std::string& path() const;

  bool keyExists(KeyId key);
  std::optional<KeyId> findSubKey(KeyId parent, const std::string& name);
  KeyId addSubKey(KeyId parent, const std::string& name);
  bool hasSubKeys(KeyId key);
  // Levels between the key and its hive root (a hive root is at 0); ERROR_BADDB when the way up is
  // a cycle.
  std::size_t depth(KeyId key);
  // Removes the key with all its subkeys and values, however deep the tree.
  void removeKey(KeyId key);
  // Removes the subkeys and values of a key and keeps the key.
  void clearKey(KeyId key);
  // The name of the subkey at index in sorted order. Names that no call could have made (damage) are
  // left out, of info() too.
  std::optional<std::string> subKeyAt(KeyId key, DWORD index);

  std::optional<Value> findValue(KeyId key, const std::string& name);
  // Sets a value; one that exists keeps its name and its place in the enumeration order.
  void putValue(KeyId key, const std::string& name, DWORD type, const BYTE* data, DWORD size);
  bool removeValue(KeyId key, const std::string& name);
  // The value at index in insertion order.
  std::optional<Value> valueAt(KeyId key, DWORD index);

  KeyInfo info(KeyId key);

private:
  Connection& connection_;
};

enum class Access { Read, Write };

// Runs body in a transaction on the database at registryPath(): a read transaction, or a write
// transaction that holds the write lock from its start. body's result is returned; the transaction is
// committed when that result is ERROR_SUCCESS and rolled back otherwise. A database failure gives
// its Windows error (ERROR_CANTOPEN, ERROR_REGISTRY_CORRUPT, ERROR_CANTWRITE, ERROR_BADDB ...).
LONG runTransaction(Access access, const std::function<LONG(Transaction&)>& body);

}  // namespace winsys::reg
