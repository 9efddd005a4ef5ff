#include "registry_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "registry_path.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/registry.h"

namespace winsys::reg {
namespace {

// How long a call waits for another process's write transaction before it gives up.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

// The hive rows carry the fixed ids of registry_store.h.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE vals(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, fold));
INSERT INTO keys(id, parent, name, fold) VALUES
  (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE');
PRAGMA user_version = 1;
)sql";

// A failed SQLite call, thrown out of the operation and turned into a Windows error at its end.
struct SqliteFailure {
  int code;
};

// A key's way up does not end at a hive: a cycle of parent rows, which only damage leaves.
struct CycleInTree {};

// What later versions added to the first layout; a database made before gets it when it is opened for
// writing, and stays readable for the versions before.
// - Values are enumerated in insertion order: an index that keeps each key's values in that order
//   (an index's rows of one key are sorted by rowid, which is seq).
// - listing_changes counts, per key, the changes that move entries of its subkey or value listing,
//   so that an enumeration by index goes on from its last place as long as its own key's listing has
//   not changed, whatever else was written. Triggers keep the counts, so every writer does, also one
//   that knows nothing of them. A value set anew goes to the end of its key's listing and moves
//   none of the entries before it; changing a value's type or data moves nothing either.
constexpr const char* kAdditions = R"sql(
CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key);
CREATE TABLE IF NOT EXISTS listing_changes(
  key INTEGER PRIMARY KEY,
  subkeys INTEGER NOT NULL DEFAULT 0,
  vals INTEGER NOT NULL DEFAULT 0);
CREATE TRIGGER IF NOT EXISTS subkey_added AFTER INSERT ON keys BEGIN
  INSERT INTO listing_changes(key, subkeys) SELECT id, 1 FROM keys WHERE id = NEW.parent
    ON CONFLICT(key) DO UPDATE SET subkeys = subkeys + 1;
END;
CREATE TRIGGER IF NOT EXISTS subkey_removed AFTER DELETE ON keys BEGIN
  DELETE FROM listing_changes WHERE key = OLD.id;
  INSERT INTO listing_changes(key, subkeys) SELECT id, 1 FROM keys WHERE id = OLD.parent
    ON CONFLICT(key) DO UPDATE SET subkeys = subkeys + 1;
END;
CREATE TRIGGER IF NOT EXISTS subkey_moved AFTER UPDATE OF parent, name, fold ON keys BEGIN
  INSERT INTO listing_changes(key, subkeys) SELECT id, 1 FROM keys WHERE id IN (OLD.parent, NEW.parent)
    ON CONFLICT(key) DO UPDATE SET subkeys = subkeys + 1;
END;
CREATE TRIGGER IF NOT EXISTS value_added AFTER INSERT ON vals
    WHEN EXISTS (SELECT 1 FROM vals WHERE key = NEW.key AND seq > NEW.seq) BEGIN
  INSERT INTO listing_changes(key, vals) SELECT id, 1 FROM keys WHERE id = NEW.key
    ON CONFLICT(key) DO UPDATE SET vals = vals + 1;
END;
CREATE TRIGGER IF NOT EXISTS value_removed AFTER DELETE ON vals BEGIN
  INSERT INTO listing_changes(key, vals) SELECT id, 1 FROM keys WHERE id = OLD.key
    ON CONFLICT(key) DO UPDATE SET vals = vals + 1;
END;
CREATE TRIGGER IF NOT EXISTS value_moved AFTER UPDATE OF key, seq ON vals BEGIN
  INSERT INTO listing_changes(key, vals) SELECT id, 1 FROM keys WHERE id IN (OLD.key, NEW.key)
    ON CONFLICT(key) DO UPDATE SET vals = vals + 1;
END;
)sql";

// How many objects kAdditions makes, and the query that counts those present.
constexpr std::int64_t kAdditionCount = 8;
constexpr const char* kCountAdditions =
    "SELECT count(*) FROM sqlite_master WHERE name IN ('vals_by_key', 'listing_changes', 'subkey_added', "
    "'subkey_removed', 'subkey_moved', 'value_added', 'value_removed', 'value_moved')";

LONG windowsError(int code, Access access) {
  switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    default:
      return access == Access::Write ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

// Where the last enumeration by index stopped: the next index continues from there instead of
// skipping all the entries before it again. `after` is the sort position of the entry at `index`.
struct EnumPosition {
  KeyId key = 0;
  DWORD index = 0;
  std::string afterName;
  std::int64_t afterSeq = 0;
  std::int64_t changes = -1;  // of the key's listing when it was taken; -1: none
};

enum class Listing { SubKeys, Values };

// One open database. Prepared statements are kept for the life of the connection.
class Connection {
public:
  static std::unique_ptr<Connection> open(const std::string& path);
  // True when this user may read the database at path but not change it.
  static bool wantsReadOnly(const std::string& path);

  const std::string& path() const { return path_; }
  pid_t pid() const { return pid_; }
  bool readOnly() const { return readOnly_; }
  sqlite3* db() const { return db_.get(); }

  void exec(const char* sql) {
    const int rc = sqlite3_exec(db(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw SqliteFailure{rc};
  }
  void rollback() noexcept { sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr); }

  // Changes whenever the entries of the key's listing move: an enumeration position taken under
  // another count no longer tells where the next index is. A database without the counts (one made
  // before them that this user may only read) answers the version of the whole database.
  std::int64_t listingChanges(KeyId key, Listing listing);
  void noteWrite() { ++writes_; }
  EnumPosition subKeyPosition;
  EnumPosition valuePosition;

  sqlite3_stmt* statement(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second.get();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> owned(raw);
    if (rc != SQLITE_OK) throw SqliteFailure{rc};
    return statements_.emplace(sql, std::move(owned)).first->second.get();
  }

private:
  Connection(std::string path, bool readOnly, sqlite3* db)
      : path_(std::move(path)), pid_(getpid()), readOnly_(readOnly), db_(db) {}
  void setUp();
  void checkReadOnlySchema();
  int schemaVersion();
  bool hasAdditions();
  void createSchema();
  // Changes whenever this connection writes or another one commits.
  std::int64_t version();

  std::string path_;
  pid_t pid_;
  bool readOnly_;
  std::unique_ptr<sqlite3, DatabaseCloser> db_;
  std::int64_t writes_ = 0;
  bool countsListingChanges_ = false;
  // Keyed by the address of the statement's text: every text is a literal of this file.
  std::map<const char*, std::unique_ptr<sqlite3_stmt, StatementFinalizer>> statements_;  // finalized before db_ closes
};

namespace {

// One use of a prepared statement: parameters bound in order, reset when done.
class Query {
public:
  Query(Connection& connection, const char* sql) : statement_(connection.statement(sql)) {}
  ~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(std::int64_t value) { return check(sqlite3_bind_int64(statement_, ++index_, value)); }
  Query& bind(const std::string& text) {
    if (text.size() > INT_MAX) throw SqliteFailure{SQLITE_TOOBIG};
    return check(sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  Query& bindBlob(const BYTE* data, DWORD size) {
    if (size > INT_MAX) throw SqliteFailure{SQLITE_TOOBIG};
    // A null pointer would bind NULL: an empty value is an empty blob.
    if (size == 0) return check(sqlite3_bind_zeroblob(statement_, ++index_, 0));
    return check(sqlite3_bind_blob(statement_, ++index_, data, static_cast<int>(size), SQLITE_TRANSIENT));
  }

  // true while there is a row.
  bool step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteFailure{rc};
  }

  std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  std::vector<BYTE> blob(int column) {
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::vector<BYTE>(bytes, bytes + size) : std::vector<BYTE>();
  }

private:
  Query& check(int rc) {
    if (rc != SQLITE_OK) throw SqliteFailure{rc};
    return *this;
  }

  sqlite3_stmt* statement_;
  int index_ = 0;
};

Value readValue(Query& query) {
  Value value;
  value.name = query.text(0);
  value.type = static_cast<DWORD>(query.integer(1));
  value.data = query.blob(2);
  return value;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Whether this user may change the database: write the file, and create its journal beside it.
bool mayWrite(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
         faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

// The URI that opens a database read-only. Without a journal beside it nobody is writing it: it is
// opened as immutable, so that SQLite creates no journal files (which it could not in a locked folder,
// and which would stay behind unwritable for the next writer).
std::string readOnlyUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(c) >> 4];
      uri += hex[c & 15];
    } else {
      uri += c;
    }
  }
  return uri + (exists(path + "-wal") ? "?mode=ro" : "?immutable=1");
}

}  // namespace

bool Connection::wantsReadOnly(const std::string& path) { return exists(path) && !mayWrite(path); }

std::unique_ptr<Connection> Connection::open(const std::string& path) {
  const bool readOnly = wantsReadOnly(path);
  if (!readOnly && !prepareDatabaseFile(path)) throw SqliteFailure{SQLITE_CANTOPEN};
  sqlite3* raw = nullptr;
  // The store's mutex serialises every use of the connection.
  const int rc = readOnly ? sqlite3_open_v2(readOnlyUri(path).c_str(), &raw,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                          : sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<Connection> connection(new Connection(path, readOnly, raw));
  if (rc != SQLITE_OK) throw SqliteFailure{rc};
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (readOnly)
    connection->checkReadOnlySchema();
  else
    connection->setUp();
  connection->countsListingChanges_ = connection->hasAdditions();
  return connection;
}

void Connection::checkReadOnlySchema() {
  exec("PRAGMA foreign_keys=ON");
  if (schemaVersion() == kSchemaVersion) return;
  Query tables(*this, "SELECT count(*) FROM sqlite_master");
  const bool empty = tables.step() && tables.integer(0) == 0;
  // An empty file that may not be written can never become a registry.
  throw SqliteFailure{empty ? SQLITE_READONLY : SQLITE_NOTADB};
}

void Connection::setUp() {
  // Entering WAL mode needs the file to itself for a moment; processes opening a new database at the
  // same time can be refused without the busy handler being asked, so retry here.
  const int attempts = kBusyTimeoutMs / 10;
  for (int attempt = 0;; ++attempt) {
    const int rc = sqlite3_exec(db(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) break;
    const int primary = rc & 0xFF;
    if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || attempt == attempts) throw SqliteFailure{rc};
    systemClock().sleepMs(10);
  }
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  if (schemaVersion() == kSchemaVersion && hasAdditions()) return;
  exec("BEGIN IMMEDIATE");
  try {
    createSchema();
    exec(kAdditions);
    exec("COMMIT");
  } catch (...) {
    rollback();
    throw;
  }
}

bool Connection::hasAdditions() {
  Query query(*this, kCountAdditions);
  return query.step() && query.integer(0) == kAdditionCount;
}

std::int64_t Connection::version() {
  Query query(*this, "PRAGMA data_version");
  const std::int64_t others = query.step() ? query.integer(0) : 0;
  // Both counts stay far below 2^31 in one connection's life.
  return (others << 32) + writes_;
}

std::int64_t Connection::listingChanges(KeyId key, Listing listing) {
  if (!countsListingChanges_) return version();
  Query query(*this, listing == Listing::SubKeys ? "SELECT subkeys FROM listing_changes WHERE key = ?"
                                                 : "SELECT vals FROM listing_changes WHERE key = ?");
  return query.bind(key).step() ? query.integer(0) : 0;
}

int Connection::schemaVersion() {
  Query query(*this, "PRAGMA user_version");
  return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

void Connection::createSchema() {
  const int version = schemaVersion();  // again, now that this process holds the write lock
  if (version == kSchemaVersion) return;
  Query tables(*this, "SELECT count(*) FROM sqlite_master");
  const bool empty = tables.step() && tables.integer(0) == 0;
  // Another program's database, or one of a later layout: not ours to change.
  if (version != 0 || !empty) throw SqliteFailure{SQLITE_NOTADB};
  exec(kSchema);
}

namespace {

class Store {
public:
  static Store& instance();

  LONG run(Access access, const std::function<LONG(Transaction&)>& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      Connection& connection = current();
      if (access == Access::Write && connection.readOnly()) return ERROR_ACCESS_DENIED;
      connection.exec(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
      try {
        Transaction transaction(connection);
        const LONG result = body(transaction);
        connection.exec(result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK");
        if (access == Access::Write) connection.noteWrite();
        return result;
      } catch (...) {
        connection.rollback();
        throw;
      }
    } catch (const SqliteFailure& failure) {
      return windowsError(failure.code, access);
    } catch (const CycleInTree&) {
      return ERROR_BADDB;
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }

  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_.reset();
  }

private:
  Store() {
    // No thread may be inside SQLite while the process forks: the child would inherit a connection
    // in the middle of a transaction.
    pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                   [] { instance().mutex_.unlock(); });
  }

  Connection& current() {
    const std::string path = registryPath();
    // A connection must not be used on both sides of a fork; the child closes the one it inherited
    // (closing affects none of the parent's locks) and opens its own.
    // A database whose write permission changed is opened again in the other mode.
    if (connection_ && (connection_->pid() != getpid() || connection_->path() != path ||
                        connection_->readOnly() != Connection::wantsReadOnly(path)))
      connection_.reset();
    if (!connection_) connection_ = Connection::open(path);
    return *connection_;
  }

  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
};

std::atomic<Store*> created{nullptr};

Store& Store::instance() {
  // Never destroyed: registry calls from other static destructors still find it.
  static Store* store = [] {
    Store* made = new Store;
    created.store(made);
    return made;
  }();
  return *store;
}

// Closes the database when the process ends, so that the last user checkpoints the journal into it.
struct CloseAtExit {
  ~CloseAtExit() {
    if (Store* store = created.load()) store->close();
  }
} closeAtExit;

}  // namespace

std::string foldName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

LONG runTransaction(Access access, const std::function<LONG(Transaction&)>& body) {
  return Store::instance().run(access, body);
}

const std::string& Transaction::path() const { return connection_.path(); }

bool Transaction::keyExists(KeyId key) {
  Query query(connection_, "SELECT 1 FROM keys WHERE id = ?");
  return query.bind(key).step();
}

std::optional<KeyId> Transaction::findSubKey(KeyId parent, const std::string& name) {
  Query query(connection_, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
  if (!query.bind(parent).bind(foldName(name)).step()) return std::nullopt;
  return query.integer(0);
}

KeyId Transaction::addSubKey(KeyId parent, const std::string& name) {
  Query query(connection_, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)");
  query.bind(parent).bind(name).bind(foldName(name)).step();
  return sqlite3_last_insert_rowid(connection_.db());
}

bool Transaction::hasSubKeys(KeyId key) {
  Query query(connection_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  return query.bind(key).step();
}

std::size_t Transaction::depth(KeyId key) {
  // UNION (not UNION ALL) visits every key once, so the walk ends on a cycle too; the way up of a
  // sound key ends at the one key without a parent, its hive.
  Query query(connection_,
              "WITH RECURSIVE up(id) AS (SELECT ? UNION "
              "SELECT keys.parent FROM keys JOIN up ON keys.id = up.id WHERE keys.parent IS NOT NULL) "
              "SELECT count(*), count(keys.id), coalesce(sum(keys.parent IS NULL), 0) "
              "FROM up LEFT JOIN keys ON keys.id = up.id");
  query.bind(key).step();
  const std::int64_t visited = query.integer(0), found = query.integer(1), ends = query.integer(2);
  if (found == 0) return 0;  // no such key
  if (ends != 1 || found != visited) throw CycleInTree{};
  return static_cast<std::size_t>(visited - 1);
}

namespace {

// Deletes the keys below `top` (and `top` itself unless keepTop), deepest first, so that no delete
// cascades further than into one key's values: a cascade through the tree would stop at SQLite's
// trigger-depth limit and leave a deep tree undeletable. The walk down ends: a key has one parent, so
// a cycle below `top` would have to pass through `top`, whose way up its callers have checked.
void removeTree(Connection& connection, KeyId top, bool keepTop) {
  std::vector<KeyId> keys;
  {
    Query tree(connection,
               "WITH RECURSIVE tree(id, level) AS (SELECT ?, 0 UNION ALL "
               "SELECT keys.id, tree.level + 1 FROM keys JOIN tree ON keys.parent = tree.id) "
               "SELECT id FROM tree ORDER BY level DESC");
    tree.bind(top);
    while (tree.step()) keys.push_back(tree.integer(0));
  }
  for (const KeyId key : keys) {
    Query values(connection, "DELETE FROM vals WHERE key = ?");
    values.bind(key).step();
    if (keepTop && key == top) continue;
    Query row(connection, "DELETE FROM keys WHERE id = ?");
    row.bind(key).step();
  }
}

}  // namespace

void Transaction::removeKey(KeyId key) { removeTree(connection_, key, false); }

void Transaction::clearKey(KeyId key) { removeTree(connection_, key, true); }

namespace {

// Whether the entry at index follows the one the position remembers, in the same state of the key's
// listing.
bool continues(const EnumPosition& position, KeyId key, DWORD index, std::int64_t changes) {
  return position.changes == changes && position.key == key && index > 0 && position.index == index - 1;
}

}  // namespace

// Subkeys whose stored name no call could have made (empty, holding the separator or a zero byte)
// come only from damage or a foreign writer. They are left out of listings and counts: a caller that
// opened such a name as listed would reach another key (a lone separator names the parent itself), and
// a tree walk would never end.
std::optional<std::string> Transaction::subKeyAt(KeyId key, DWORD index) {
  EnumPosition& position = connection_.subKeyPosition;
  const std::int64_t changes = connection_.listingChanges(key, Listing::SubKeys);
  std::optional<std::string> name, fold;
  if (continues(position, key, index, changes)) {
    Query next(connection_,
               "SELECT name, fold FROM keys WHERE parent = ? AND fold > ? AND name <> '' AND instr(name, '\\') = 0 "
               "AND instr(CAST(name AS BLOB), x'00') = 0 ORDER BY fold LIMIT 1");
    if (next.bind(key).bind(position.afterName).step()) name = next.text(0), fold = next.text(1);
  } else {
    Query query(connection_,
                "SELECT name, fold FROM keys WHERE parent = ? AND name <> '' AND instr(name, '\\') = 0 "
                "AND instr(CAST(name AS BLOB), x'00') = 0 ORDER BY fold LIMIT 1 OFFSET ?");
    if (query.bind(key).bind(static_cast<std::int64_t>(index)).step()) name = query.text(0), fold = query.text(1);
  }
  position = fold ? EnumPosition{key, index, *fold, 0, changes} : EnumPosition{};
  return name;
}

std::optional<Value> Transaction::findValue(KeyId key, const std::string& name) {
  Query query(connection_, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
  if (!query.bind(key).bind(foldName(name)).step()) return std::nullopt;
  return readValue(query);
}

void Transaction::putValue(KeyId key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  Query query(connection_,
              "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?) "
              "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  query.bind(key).bind(name).bind(foldName(name)).bind(static_cast<std::int64_t>(type)).bindBlob(data, size).step();
}

bool Transaction::removeValue(KeyId key, const std::string& name) {
  Query query(connection_, "DELETE FROM vals WHERE key = ? AND fold = ?");
  query.bind(key).bind(foldName(name)).step();
  return sqlite3_changes(connection_.db()) > 0;
}

std::optional<Value> Transaction::valueAt(KeyId key, DWORD index) {
  EnumPosition& position = connection_.valuePosition;
  const std::int64_t changes = connection_.listingChanges(key, Listing::Values);
  std::optional<Value> value;
  std::int64_t seq = 0;
  if (continues(position, key, index, changes)) {
    Query next(connection_, "SELECT name, type, data, seq FROM vals WHERE key = ? AND seq > ? ORDER BY seq LIMIT 1");
    if (next.bind(key).bind(position.afterSeq).step()) value = readValue(next), seq = next.integer(3);
  } else {
    Query query(connection_, "SELECT name, type, data, seq FROM vals WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?");
    if (query.bind(key).bind(static_cast<std::int64_t>(index)).step()) value = readValue(query), seq = query.integer(3);
  }
  position = value ? EnumPosition{key, index, {}, seq, changes} : EnumPosition{};
  return value;
}

KeyInfo Transaction::info(KeyId key) {
  KeyInfo info;
  Query subKeys(connection_,
                "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ? "
                "AND name <> '' AND instr(name, '\\') = 0 AND instr(CAST(name AS BLOB), x'00') = 0");
  if (subKeys.bind(key).step()) {
    info.subKeys = static_cast<DWORD>(subKeys.integer(0));
    info.maxSubKeyLength = static_cast<DWORD>(subKeys.integer(1));
  }
  Query values(connection_,
               "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), coalesce(max(length(data)), 0) "
               "FROM vals WHERE key = ?");
  if (values.bind(key).step()) {
    info.values = static_cast<DWORD>(values.integer(0));
    info.maxValueNameLength = static_cast<DWORD>(values.integer(1));
    info.maxValueLength = static_cast<DWORD>(values.integer(2));
  }
  return info;
}

}  // namespace winsys::reg
