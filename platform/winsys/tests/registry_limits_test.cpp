// The registry at its edges: the deepest keys, trees deeper than that, every value type, and a
// database the user may only read.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "registry_fixture.h"
#include "test_env.h"

using namespace regtest;

namespace {

using RegistryLimits = PerTestDatabase;

// "L1\L2\...\L<levels>"
std::string chain(int levels) {
  std::string path;
  for (int level = 1; level <= levels; ++level) path += (level > 1 ? "\\L" : "L") + std::to_string(level);
  return path;
}

TEST_F(RegistryLimits, KeysGoDownTo512LevelsAndNoFurther) {
  Key deepest, tooDeep, below;
  ASSERT_EQ(create(HKEY_CURRENT_USER, chain(512).c_str(), deepest), ERROR_SUCCESS);
  ASSERT_EQ(setDword(deepest.get(), "n", 1), ERROR_SUCCESS);
  EXPECT_EQ(create(HKEY_CURRENT_USER, chain(513).c_str(), tooDeep), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(tooDeep.get(), nullptr);
  // The limit counts from the hive, not from the handle the path starts at.
  EXPECT_EQ(create(deepest.get(), "L513", below), ERROR_INVALID_PARAMETER);
  Key middle;
  ASSERT_EQ(open(HKEY_CURRENT_USER, chain(500).c_str(), middle), ERROR_SUCCESS);
  EXPECT_EQ(create(middle.get(), "A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M", below), ERROR_INVALID_PARAMETER);
  // A refused path makes none of its levels.
  Key partial;
  EXPECT_EQ(open(middle.get(), "A", partial), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "L1"), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(open(HKEY_CURRENT_USER, "L1", gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(setDword(deepest.get(), "n", 2), ERROR_KEY_DELETED);
}

// Writes a chain of keys straight into the store, as a database made before the depth limit may hold.
void insertChain(const std::string& database, const std::string& top, int levels) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  ASSERT_EQ(sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* rawInsert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                               "INSERT INTO keys(parent, name, fold) VALUES(?, ?, upper(?)); ", -1, &rawInsert,
                               nullptr),
            SQLITE_OK);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(rawInsert, sqlite3_finalize);
  sqlite3_int64 parent = 2;  // HKEY_CURRENT_USER
  for (int level = 0; level <= levels; ++level) {
    const std::string name = level == 0 ? top : "K" + std::to_string(level);
    sqlite3_bind_int64(insert.get(), 1, parent);
    sqlite3_bind_text(insert.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.get(), 3, name.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
    sqlite3_reset(insert.get());
    parent = sqlite3_last_insert_rowid(db.get());
    const std::string value = "INSERT INTO vals(key, name, fold, type, data) VALUES(" + std::to_string(parent) +
                              ", 'v', 'V', 4, x'01000000')";
    ASSERT_EQ(sqlite3_exec(db.get(), value.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ASSERT_EQ(sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

sqlite3_int64 rowCount(const std::string& database, const char* table) {
  sqlite3* raw = nullptr;
  sqlite3_open(database.c_str(), &raw);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  sqlite3_stmt* rawQuery = nullptr;
  sqlite3_prepare_v2(db.get(), (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &rawQuery, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> query(rawQuery, sqlite3_finalize);
  return sqlite3_step(query.get()) == SQLITE_ROW ? sqlite3_column_int64(query.get(), 0) : -1;
}

TEST_F(RegistryLimits, TreesDeeperThanTheLimitMadeEarlierAreDeletedWhole) {
  Key software;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software", software), ERROR_SUCCESS);  // makes the database
  // Deeper than SQLite's trigger-depth limit (1000), which a cascading delete would stop at.
  insertChain(path(), "Deep", 1500);
  insertChain(path(), "Emptied", 1200);
  const sqlite3_int64 keysBefore = rowCount(path(), "keys");

  Key deepest;
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Deep\\K1\\K2\\K3", deepest), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Deep"), ERROR_SUCCESS);
  EXPECT_EQ(open(HKEY_CURRENT_USER, "Deep", deepest), ERROR_FILE_NOT_FOUND);

  // From the key itself: everything below goes, the key and its hive stay.
  Key emptied;
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Emptied", emptied), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(emptied.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(subKeyNames(emptied.get()), std::vector<std::string>{});
  EXPECT_EQ(valueNames(emptied.get()), std::vector<std::string>{});
  EXPECT_EQ(rowCount(path(), "keys"), keysBefore - 1501 - 1200);
  EXPECT_EQ(rowCount(path(), "vals"), 0);
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Emptied"), ERROR_SUCCESS);
}

std::vector<BYTE> asBytes(const char* text, std::size_t size) {
  return std::vector<BYTE>(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text) + size);
}

TEST_F(RegistryLimits, AnyTypeFilterAnswersEveryType) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Types", key), ERROR_SUCCESS);
  const std::vector<BYTE> four{1, 2, 3, 4};
  struct Case {
    DWORD type;
    std::vector<BYTE> stored, read;  // strings are read with their terminating zero
  } cases[] = {
      {REG_NONE, four, four},
      {REG_SZ, asBytes("ab", 2), asBytes("ab", 3)},
      {REG_EXPAND_SZ, asBytes("%X%", 4), asBytes("%X%", 4)},
      {REG_BINARY, four, four},
      {REG_DWORD, four, four},
      {REG_DWORD_BIG_ENDIAN, four, four},
      {REG_LINK, asBytes("\0L\0k", 4), asBytes("\0L\0k", 4)},
      {REG_MULTI_SZ, asBytes("a\0b", 3), asBytes("a\0b\0", 5)},
      {REG_RESOURCE_LIST, four, four},
      {REG_FULL_RESOURCE_DESCRIPTOR, four, four},
      {REG_RESOURCE_REQUIREMENTS_LIST, four, four},
      {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {12, four, four},
      {0xFFFF, four, four},
      {0x12345678, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const std::string name = "t" + std::to_string(c.type);
    ASSERT_EQ(RegSetValueExA(key.get(), name.c_str(), 0, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size())),
              ERROR_SUCCESS);
    BYTE data[16];
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegGetValueA(key.get(), nullptr, name.c_str(), RRF_RT_ANY, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), c.read);
  }
  // A filter short of RRF_RT_ANY still refuses the types it does not name.
  DWORD size = 0;
  EXPECT_EQ(RegGetValueA(key.get(), nullptr, "t5", RRF_RT_ANY & ~RRF_RT_REG_NONE, nullptr, nullptr, &size),
            ERROR_UNSUPPORTED_TYPE);
}

// Runs `check` in a child process that cannot write what its user does not own: as root, the child
// becomes the user "nobody" (root writes any file, so a read-only file alone proves nothing); the
// folder is handed to that user first. Returns the child's exit code; 0 is success.
int asUnprivilegedUser(const std::string& folder, const std::function<int()>& check) {
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  if (root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return 100;
    if (chown(folder.c_str(), kNobody, kNobody) != 0) return 101;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                 setresuid(kNobody, kNobody, kNobody) != 0))
      _exit(102);
    _exit(check());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 103;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 104;
}

// The registry database of a folder outside the test folder (which only its owner may enter).
class ReadOnlyDatabase : public ::testing::Test {
protected:
  ReadOnlyDatabase() {
    char pattern[] = "/tmp/zamo-readonly-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
  }
  ~ReadOnlyDatabase() override {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

// Expectations checked in the child; a failure is its exit code.
int readsButRefusesWrites(const char* database) {
  ScopedEnv registry("ZAMO_REGISTRY", database);
  Key key;
  if (open(HKEY_CURRENT_USER, "Software\\Kept", key, KEY_READ) != ERROR_SUCCESS) return 1;
  if (string(key.get(), "name") != "value") return 2;
  if (subKeyNames(key.get()) != std::vector<std::string>{"Child"}) return 3;
  Key existing, created;
  if (create(HKEY_CURRENT_USER, "Software\\Kept", existing) != ERROR_SUCCESS) return 4;  // opening needs no write
  if (create(HKEY_CURRENT_USER, "Software\\New", created) != ERROR_ACCESS_DENIED) return 5;
  if (setString(existing.get(), "name", "changed") != ERROR_ACCESS_DENIED) return 6;
  if (RegDeleteTreeA(HKEY_CURRENT_USER, "Software") != ERROR_ACCESS_DENIED) return 7;
  if (string(key.get(), "name") != "value") return 8;
  return 0;
}

TEST_F(ReadOnlyDatabase, IsReadAndRefusesWrites) {
  ASSERT_FALSE(folder_.empty());
  const std::string database = folder_ + "/registry.db";
  {
    ScopedEnv registry("ZAMO_REGISTRY", database.c_str());
    Key key, child;
    ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Kept\\Child", child), ERROR_SUCCESS);
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Kept", key), ERROR_SUCCESS);
    ASSERT_EQ(setString(key.get(), "name", "value"), ERROR_SUCCESS);
  }
  // Moving away closes the connection: the journal is folded back into the file.
  ASSERT_EQ(setDword(HKEY_CURRENT_USER, "elsewhere", 1), ERROR_SUCCESS);
  ASSERT_FALSE(std::filesystem::exists(database + "-wal"));

  struct Case {
    const char* what;
    mode_t file, folder;
  } cases[] = {
      {"read-only file", 0444, 0755},
      {"read-only folder", 0644, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(database.c_str(), c.file), 0);
    ASSERT_EQ(chmod(folder_.c_str(), c.folder), 0);
    EXPECT_EQ(asUnprivilegedUser(folder_, [&] { return readsButRefusesWrites(database.c_str()); }), 0);
    // Reading left nothing behind that would stand in a later writer's way.
    EXPECT_FALSE(std::filesystem::exists(database + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(database + "-shm"));
  }
  // Writable again: the same process writes again.
  ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
  ASSERT_EQ(chmod(database.c_str(), 0600), 0);
  EXPECT_EQ(asUnprivilegedUser(folder_, [&] {
              ScopedEnv registry("ZAMO_REGISTRY", database.c_str());
              Key key;
              if (create(HKEY_CURRENT_USER, "Software\\Kept", key) != ERROR_SUCCESS) return 1;
              return setString(key.get(), "name", "changed") == ERROR_SUCCESS ? 0 : 2;
            }),
            0);
}

}  // namespace
