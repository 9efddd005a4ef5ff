// The registry over a damaged tree (a cycle of parent rows, which integrity checks do not see; key
// names no call could make), over a database of an older layout, and enumeration by index while the
// database changes between the calls.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "registry_fixture.h"
#include "test_env.h"

using namespace regtest;

namespace {

class RegistryDamage : public PerTestDatabase {
protected:
  // Runs SQL on the store itself, as damage or another program would.
  void sql(const std::string& statement) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db.get(), statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
  }

  std::string keysAndValues() {
    std::string rows;
    sqlite3* raw = nullptr;
    sqlite3_open(path().c_str(), &raw);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    const char* query =
        "SELECT group_concat(id || ':' || coalesce(parent, '-') || ':' || name, ' ') FROM keys "
        "WHERE name != 'Meanwhile';"
        "SELECT group_concat(key || ':' || name, ' ') FROM vals "
        "WHERE key NOT IN (SELECT id FROM keys WHERE name = 'Meanwhile')";
    sqlite3_exec(
        db.get(), query,
        [](void* out, int, char** columns, char**) {
          *static_cast<std::string*>(out) += std::string(columns[0] ? columns[0] : "") + "|";
          return 0;
        },
        &rows, nullptr);
    return rows;
  }
};

std::string enumKey(HKEY key, DWORD index, LONG& result) {
  char name[256];
  DWORD length = sizeof name;
  result = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
  return result == ERROR_SUCCESS ? std::string(name, length) : std::string();
}

std::string enumValue(HKEY key, DWORD index, LONG& result) {
  char name[256];
  DWORD length = sizeof name;
  result = RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
  return result == ERROR_SUCCESS ? std::string(name, length) : std::string();
}

// Writes values under HKLM for as long as the parent works on the damaged tree; fails when a write
// fails, as it would while a call held the write transaction.
int writeMeanwhile(testenv::ChildProcess::Channel& channel) {
  Key key;
  if (create(HKEY_LOCAL_MACHINE, "Meanwhile", key) != ERROR_SUCCESS) return 1;
  channel.signal();
  for (int n = 0; n < 200; ++n)
    if (setDword(key.get(), ("n" + std::to_string(n)).c_str(), static_cast<DWORD>(n)) != ERROR_SUCCESS) return 2;
  return 0;
}

TEST_F(RegistryDamage, ParentCycleAnswersBadDbAndChangesNothing) {
  Key a, c;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Loop\\A\\B\\C", c), ERROR_SUCCESS);
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Loop\\A", a), ERROR_SUCCESS);
  ASSERT_EQ(setDword(a.get(), "v", 1), ERROR_SUCCESS);
  Key below;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Top\\Below", below), ERROR_SUCCESS);

  using Call = std::function<LONG()>;
  const Call createBelowA = [&] {
    Key made;
    return create(a.get(), "New", made);
  };
  const Call createFromTheHive = [&] {
    Key made;
    return create(HKEY_CURRENT_USER, "Top\\Below\\New", made);
  };
  const Call subKeysOfA = [&] {
    LONG result;
    enumKey(a.get(), 0, result);
    return result;
  };
  const Call enumerateTheHive = [&] {
    LONG result;
    enumKey(HKEY_CURRENT_USER, 0, result);
    return result;
  };
  const Call valuesOfA = [&] {
    LONG result;
    enumValue(a.get(), 0, result);
    return result;
  };
  struct Damage {
    const char* what;
    std::string damage, mend;
    std::vector<Call> calls;
  } damages[] = {
      {"a key's parent is a key below it",
       "UPDATE keys SET parent = (SELECT id FROM keys WHERE name = 'C') WHERE name = 'A'",
       "UPDATE keys SET parent = (SELECT id FROM keys WHERE name = 'Loop') WHERE name = 'A'",
       {createBelowA, [&] { return RegDeleteTreeA(a.get(), nullptr); }, subKeysOfA, valuesOfA,
        [&] { return setDword(c.get(), "w", 2); }}},
      {"a hive's parent is a key below it",
       "UPDATE keys SET parent = (SELECT id FROM keys WHERE name = 'Below') WHERE id = 2",
       "UPDATE keys SET parent = NULL WHERE id = 2",
       {createFromTheHive, [&] { return RegDeleteTreeA(HKEY_CURRENT_USER, "Top"); }, enumerateTheHive,
        [&] { return RegDeleteTreeA(below.get(), nullptr); }, createBelowA}},
  };

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    sql(damage.damage);
    const std::string before = keysAndValues();
    testenv::ChildProcess writer(writeMeanwhile);
    ASSERT_TRUE(writer.channel().await());
    for (std::size_t n = 0; n < damage.calls.size(); ++n) {
      SCOPED_TRACE("call " + std::to_string(n));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(damage.calls[n](), static_cast<LONG>(ERROR_BADDB));
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(keysAndValues(), before);
    sql(damage.mend);
  }
  // Mended, the tree answers again.
  for (const Call& call : {createBelowA, createFromTheHive, subKeysOfA, enumerateTheHive, valuesOfA})
    EXPECT_EQ(call(), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Loop"), ERROR_SUCCESS);
}

// Enumeration by index goes on from where the last call stopped; a change between two calls, by this
// process or another, must give what the index means in the changed database.
TEST_F(RegistryDamage, EnumerationByIndexFollowsChangesBetweenCalls) {
  struct Case {
    const char* what;
    bool subKeys;
    bool otherProcess;
  } cases[] = {
      {"subkeys, changed here", true, false},
      {"subkeys, changed by another process", true, true},
      {"values, changed here", false, false},
      {"values, changed by another process", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key key;
    ASSERT_EQ(create(HKEY_CURRENT_USER, "Listed", key), ERROR_SUCCESS);
    // Subkeys sort by name, values keep the order they were set in.
    for (const char* name : {"b", "d", "f", "h"}) {
      Key sub;
      ASSERT_EQ(c.subKeys ? create(key.get(), name, sub) : setDword(key.get(), name, 0), ERROR_SUCCESS);
    }
    const auto at = [&](DWORD index) {
      LONG result;
      const std::string name = c.subKeys ? enumKey(key.get(), index, result) : enumValue(key.get(), index, result);
      return result == ERROR_SUCCESS ? name : result == ERROR_NO_MORE_ITEMS ? std::string("end") : "error";
    };
    const auto change = [&](const std::function<void()>& body) {
      if (!c.otherProcess) return body();
      testenv::ChildProcess child([&](testenv::ChildProcess::Channel&) {
        body();
        return 0;
      });
      ASSERT_EQ(child.wait(), 0);
    };
    EXPECT_EQ(at(0), "b");
    EXPECT_EQ(at(1), "d");
    change([&] {
      if (c.subKeys) {
        RegDeleteKeyA(key.get(), "b");
      } else {
        RegDeleteValueA(key.get(), "b");
      }
    });
    EXPECT_EQ(at(2), "h");
    change([&] {
      if (c.subKeys) {
        Key sub;
        create(key.get(), "a", sub);
      } else {
        setDword(key.get(), "a", 0);
      }
    });
    EXPECT_EQ(at(3), c.subKeys ? "h" : "a");
    EXPECT_EQ(at(4), "end");
    // Removing entry 0 again and again empties the key.
    for (int n = 0; n < 4; ++n) {
      const std::string first = at(0);
      ASSERT_NE(first, "end");
      ASSERT_EQ(c.subKeys ? RegDeleteKeyA(key.get(), first.c_str()) : RegDeleteValueA(key.get(), first.c_str()),
                ERROR_SUCCESS);
    }
    EXPECT_EQ(at(0), "end");
    key.reset();
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Listed"), ERROR_SUCCESS);
  }
}

// Enumeration by index goes on from its last place while other keys, or entries of the listed key
// that keep their places, are written between the steps: every entry comes once, in its order.
TEST_F(RegistryDamage, EnumerationListsEachEntryOnceWhileWritesHappenBetweenSteps) {
  // Set in this order, which is not the sorted one.
  std::vector<std::string> names;
  for (int n = 0; n < 12; ++n) names.push_back("n" + std::to_string(10 + (n * 5) % 12));
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());

  Key listed, other;
  using Write = std::function<void(int step, const std::string& name)>;
  const Write elsewhere = [&](int step, const std::string&) {
    Key made;
    create(other.get(), ("k" + std::to_string(step)).c_str(), made);
    setDword(other.get(), ("v" + std::to_string(step)).c_str(), 1);
  };
  const Write elsewhereByAnotherProcess = [&](int step, const std::string& name) {
    testenv::ChildProcess child([&](testenv::ChildProcess::Channel&) {
      elsewhere(step, name);
      return 0;
    });
    ASSERT_EQ(child.wait(), 0);
  };
  const Write inPlace = [&](int step, const std::string& name) {
    // The listed value gets new data; the listed subkey a value and a subkey of its own.
    setDword(listed.get(), name.c_str(), static_cast<DWORD>(step));
    Key sub, below;
    open(listed.get(), name.c_str(), sub);
    if (sub.get()) create(sub.get(), "below", below);
  };
  const Write afterThePlace = [&](int step, const std::string&) {
    if (step >= 3) return;
    const std::string name = "z" + std::to_string(step);  // sorts last, and values go to the end
    Key made;
    create(listed.get(), name.c_str(), made);
    setDword(listed.get(), name.c_str(), 0);
  };
  struct Case {
    const char* what;
    Write write;
    std::vector<std::string> added;  // to the end of the listing
  } cases[] = {
      {"another key written here", elsewhere, {}},
      {"another key written by another process", elsewhereByAnotherProcess, {}},
      {"the listed entry written", inPlace, {}},
      {"entries added after the place", afterThePlace, {"z0", "z1", "z2"}},
  };
  for (const Case& c : cases) {
    for (const bool subKeys : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (subKeys ? ", subkeys" : ", values"));
      ASSERT_EQ(create(HKEY_CURRENT_USER, "Listed", listed), ERROR_SUCCESS);
      ASSERT_EQ(create(HKEY_CURRENT_USER, "Other", other), ERROR_SUCCESS);
      for (const std::string& name : names) {
        Key sub;
        ASSERT_EQ(create(listed.get(), name.c_str(), sub), ERROR_SUCCESS);
        ASSERT_EQ(setDword(listed.get(), name.c_str(), 0), ERROR_SUCCESS);
      }
      std::vector<std::string> expected = subKeys ? sorted : names;
      expected.insert(expected.end(), c.added.begin(), c.added.end());

      std::vector<std::string> seen;
      for (DWORD index = 0; index < 2 * expected.size(); ++index) {
        LONG result;
        const std::string name = subKeys ? enumKey(listed.get(), index, result) : enumValue(listed.get(), index, result);
        if (result != ERROR_SUCCESS) {
          EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
          break;
        }
        seen.push_back(name);
        c.write(static_cast<int>(index), name);
      }
      EXPECT_EQ(seen, expected);
      listed.reset();
      other.reset();
      ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Listed"), ERROR_SUCCESS);
      ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Other"), ERROR_SUCCESS);
    }
  }
}

// A database of the first layout, as older versions made it and still may write it: it opens without
// a word and keeps its layout version, and a change of the listed key between two steps by a writer
// that knows nothing of enumeration (an older version, another program) still counts.
TEST_F(RegistryDamage, OlderDatabaseOpensQuietlyAndEnumeratesWhatTheIndexMeansNow) {
  sql(R"sql(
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
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (4, 2, 'Old', 'OLD'), (5, 4, 'b', 'B'), (6, 4, 'd', 'D'), (7, 4, 'f', 'F'), (8, 4, 'h', 'H');
INSERT INTO vals(key, name, fold, type, data) VALUES
  (4, 'h', 'H', 4, x'01000000'), (4, 'f', 'F', 4, x'02000000'), (4, 'd', 'D', 4, x'03000000'),
  (4, 'b', 'B', 4, x'04000000');
PRAGMA user_version = 1;
)sql");
  Key old;
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Old", old), ERROR_SUCCESS);
  EXPECT_EQ(subKeyNames(old.get()), (std::vector<std::string>{"b", "d", "f", "h"}));
  EXPECT_EQ(valueNames(old.get()), (std::vector<std::string>{"h", "f", "d", "b"}));
  DWORD data = 0, size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(old.get(), "d", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size), ERROR_SUCCESS);
  EXPECT_EQ(data, 3u);

  LONG result;
  EXPECT_EQ(enumKey(old.get(), 0, result), "b");
  EXPECT_EQ(enumKey(old.get(), 1, result), "d");
  sql("INSERT INTO keys(parent, name, fold) VALUES(4, 'a', 'A')");
  EXPECT_EQ(enumKey(old.get(), 2, result), "d");
  sql("DELETE FROM keys WHERE name = 'a'");
  EXPECT_EQ(enumKey(old.get(), 3, result), "h");

  EXPECT_EQ(enumValue(old.get(), 0, result), "h");
  EXPECT_EQ(enumValue(old.get(), 1, result), "f");
  sql("DELETE FROM vals WHERE name = 'h'");
  EXPECT_EQ(enumValue(old.get(), 2, result), "b");
  sql("UPDATE vals SET data = x'05000000' WHERE name = 'f'");  // moves nothing
  EXPECT_EQ(enumValue(old.get(), 3, result), "");
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
  sqlite3_finalize(statement);
}

// Key names that no call could have made, as damage or a foreign writer leaves them: a tree walk that
// opens what it lists sees the sound keys only and ends; a lone separator still opens the key itself.
TEST_F(RegistryDamage, KeyNamesNoCallCouldMakeAreLeftOutOfListings) {
  Key walk, leaf, zeta;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Walk\\Sound\\Leaf", leaf), ERROR_SUCCESS);
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Walk\\Zeta", zeta), ERROR_SUCCESS);
  ASSERT_EQ(open(HKEY_CURRENT_USER, "Walk", walk), ERROR_SUCCESS);
  ASSERT_EQ(setString(walk.get(), "which", "walk"), ERROR_SUCCESS);
  // Each damaged key has a child, so that a walk into it would go on.
  for (const char* name : {"'a\\b'", "'\\'", "''", "'\\\\'", "CAST(x'780079' AS TEXT)"}) {
    SCOPED_TRACE(name);
    sql(std::string("INSERT INTO keys(parent, name, fold) SELECT id, ") + name + ", upper(" + name +
        ") FROM keys WHERE name = 'Walk'");
    sql("INSERT INTO keys(parent, name, fold) SELECT max(id), 'Inner', 'INNER' FROM keys");
  }

  EXPECT_EQ(subKeyNames(walk.get()), (std::vector<std::string>{"Sound", "Zeta"}));
  char16_t wide[16];
  DWORD length = 16;
  ASSERT_EQ(RegEnumKeyExW(walk.get(), 1, wide, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide, length), u"Zeta");
  length = 16;
  EXPECT_EQ(RegEnumKeyExW(walk.get(), 2, wide, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  DWORD subKeys = 0, maxSubKey = 0;
  ASSERT_EQ(RegQueryInfoKeyA(walk.get(), nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSubKey, 5u);

  // Opens every key it lists, breadth first, with a bound far above the sound tree.
  std::vector<std::string> visited{"Walk"};
  for (std::size_t next = 0; next < visited.size() && visited.size() < 100; ++next) {
    Key key;
    ASSERT_EQ(open(HKEY_CURRENT_USER, visited[next].c_str(), key), ERROR_SUCCESS) << visited[next];
    for (const std::string& name : subKeyNames(key.get())) visited.push_back(visited[next] + "\\" + name);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Walk", "Walk\\Sound", "Walk\\Zeta", "Walk\\Sound\\Leaf"}));

  struct Case {
    const char* subKey;
    LONG error;
  } cases[] = {{"\\", ERROR_SUCCESS}, {"", ERROR_SUCCESS}, {"a\\b", ERROR_FILE_NOT_FOUND}, {"x", ERROR_FILE_NOT_FOUND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subKey);
    Key opened;
    ASSERT_EQ(open(walk.get(), c.subKey, opened), c.error);
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(string(opened.get(), "which"), "walk");
    }
  }

  // Deleting the tree takes the damaged keys along.
  walk.reset();
  leaf.reset();
  zeta.reset();
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Walk"), ERROR_SUCCESS);
  EXPECT_EQ(keysAndValues(), "1:-:HKEY_CLASSES_ROOT 2:-:HKEY_CURRENT_USER 3:-:HKEY_LOCAL_MACHINE||");
}

}  // namespace
