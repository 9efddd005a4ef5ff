// Where the registry lives, what happens when it cannot be used, and many writers at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "child_process.h"
#include "registry_fixture.h"
#include "test_env.h"

using namespace regtest;

namespace {

// Checks that the registry chooses its database from the environment at the time of each call,
// returns an error code when that database is unusable, and loses no value when processes or
// threads write together. A ScopedEnv redirects the registry for one block, after which the
// original database is in use again. Writers store names and numbers computed from their own
// index, so expectAllValues can recompute the whole set instead of recording it. Forked children
// wait on a channel until the parent signals, which fixes the order of fork, database switch and
// first write.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  // A failed stat yields 0, which matches none of the expected modes, so a missing file fails the
  // comparison. The mask drops the file type: 0100600 becomes 0600.
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Needs a slash in the path; without one, rfind returns npos and the whole path comes back.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

TEST(RegistryStore, DatabaseFollowsTheEnvironment) {
  const std::string dir = testenv::testDirectory();
  // An empty registry field means ZAMO_REGISTRY names nothing, so the data home decides; a
  // relative data home is passed over and the home folder is used.
  struct Case {
    std::string registry, dataHome, home;
    std::string expected;
  } cases[] = {
      {dir + "/moved/r.db", dir + "/xdg", dir + "/home", dir + "/moved/r.db"},
      {"", dir + "/xdg", dir + "/home", dir + "/xdg/zamo/registry.db"},
      {"", "relative/ignored", dir + "/home", dir + "/home/.local/share/zamo/registry.db"},
  };
  Key here;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Here", here), ERROR_SUCCESS);
  const std::string original = winsys::registryPath();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv registry("ZAMO_REGISTRY", c.registry.empty() ? nullptr : c.registry.c_str());
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome.c_str());
    ScopedEnv home("HOME", c.home.c_str());
    EXPECT_EQ(winsys::registryPath(), c.expected);

    // A new, empty registry that keys opened in the old one cannot reach.
    Key key;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Here", key), ERROR_FILE_NOT_FOUND);
    // The key still exists in the first database, but its handle does not carry over to this one,
    // so the write is refused as if the key were deleted.
    EXPECT_EQ(setDword(here.get(), "n", 1), ERROR_KEY_DELETED);
    ASSERT_EQ(create(HKEY_CURRENT_USER, "There", key), ERROR_SUCCESS);
    EXPECT_EQ(setDword(key.get(), "n", 1), ERROR_SUCCESS);
    // The test makes none of these folders itself: creating the first key has to, with access for
    // the owner alone. The comparison is exact, so one extra permission bit fails it.
    EXPECT_EQ(modeOf(c.expected), 0600u);
    EXPECT_EQ(modeOf(folderOf(c.expected)), 0700u);
  }

  EXPECT_EQ(winsys::registryPath(), original);
  Key there;
  EXPECT_EQ(open(HKEY_CURRENT_USER, "There", there), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(setDword(here.get(), "n", 1), ERROR_SUCCESS);  // back in its own database
}

TEST(RegistryStore, UnusableDatabaseIsReported) {
  const std::string dir = testenv::testDirectory();
  ASSERT_EQ(mkdir((dir + "/a-folder").c_str(), 0700), 0);
  std::ofstream(dir + "/plain-file") << "not a folder";
  // SQLite recognises a database by its header, which this text lacks, so the file can be opened
  // but not read as one. That is why its error differs from the other two cases.
  std::ofstream(dir + "/garbage.db") << std::string(8192, 'x');
  struct Case {
    std::string path;
    LONG error;
  } cases[] = {
      {dir + "/a-folder", ERROR_CANTOPEN},
      {dir + "/plain-file/registry.db", ERROR_CANTOPEN},
      {dir + "/garbage.db", ERROR_REGISTRY_CORRUPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedEnv registry("ZAMO_REGISTRY", c.path.c_str());
    Key key;
    EXPECT_EQ(create(HKEY_CURRENT_USER, "Software", key), c.error);
    EXPECT_EQ(key.get(), nullptr);
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, "n", 1), c.error);
    DWORD size = 0;
    // A read must report the same cause, not claim that the value is missing.
    EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "n", nullptr, nullptr, nullptr, &size), c.error);
  }
  // The failure is not remembered: once the variable is restored, the same write succeeds in the
  // same process.
  EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, "n", 1), ERROR_SUCCESS);
}

constexpr int kWriters = 8;
constexpr int kValuesPerWriter = 50;

std::string valueName(int writer, int index) {
  return "w" + std::to_string(writer) + "-" + std::to_string(index);
}

// Distinct for every pair while kValuesPerWriter stays at or below 1000: writer 7, index 49 gives
// 7049.
DWORD valueData(int writer, int index) { return static_cast<DWORD>(writer * 1000 + index); }

// Every writer's values are there with their data, and nothing else.
void expectAllValues(HKEY key) {
  DWORD values = 0;
  // The total of 400 catches surplus values, and the loop below catches missing or mixed-up ones.
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * kValuesPerWriter));
  for (int writer = 0; writer < kWriters; ++writer)
    for (int index = 0; index < kValuesPerWriter; ++index) {
      DWORD data = 0, size = sizeof data;
      ASSERT_EQ(RegQueryValueExA(key, valueName(writer, index).c_str(), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&data), &size),
                ERROR_SUCCESS)
          << valueName(writer, index);
      EXPECT_EQ(data, valueData(writer, index));
    }
}

// The number of calls of one writer that failed.
int writeValues(HKEY key, int writer) {
  // Failures are counted rather than asserted because this also runs in forked children, whose
  // test failures would not reach the parent; there the count becomes the exit code.
  int failures = 0;
  for (int index = 0; index < kValuesPerWriter; ++index)
    if (setDword(key, valueName(writer, index).c_str(), valueData(writer, index)) != ERROR_SUCCESS) ++failures;
  return failures;
}

TEST(RegistryConcurrency, EightProcessesWritingAtOnceLoseNone) {
  // The parent holds an open database while it forks: each child must use a connection of its own.
  Key shared;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Shared", shared), ERROR_SUCCESS);
  std::vector<std::unique_ptr<testenv::ChildProcess>> writers;
  for (int writer = 0; writer < kWriters; ++writer)
    writers.push_back(std::make_unique<testenv::ChildProcess>([&shared, writer](testenv::ChildProcess::Channel& go) {
      // Exit code 2 means the start signal never came; 1 means that a registry call failed.
      if (!go.await()) return 2;
      int failures = writeValues(shared.get(), writer);  // the handle inherited from the parent
      Key own;
      if (create(HKEY_CURRENT_USER, ("Software\\Shared\\child" + std::to_string(writer)).c_str(), own) != 0)
        ++failures;
      return failures == 0 ? 0 : 1;
    }));
  for (auto& writer : writers) writer->channel().signal();  // all start together
  for (auto& writer : writers) EXPECT_EQ(writer->wait(), 0);
  // Must come before the parent's own write below, which would raise the count to 401.
  expectAllValues(shared.get());
  EXPECT_EQ(subKeyNames(shared.get()).size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(setDword(shared.get(), "parent", 1), ERROR_SUCCESS);  // the parent's own connection still works
}

TEST(RegistryConcurrency, ForkedChildKeepsItsWritesAfterTheParentLetsGo) {
  Key key;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Forked", key), ERROR_SUCCESS);
  testenv::ChildProcess child([&key](testenv::ChildProcess::Channel& go) {
    return go.await() && writeValues(key.get(), 0) == 0 ? 0 : 1;
  });
  {
    // The parent moves to another database and so closes its connection to this one: it is then the
    // last user it knows of and folds the journal back into the file.
    ScopedEnv elsewhere("ZAMO_REGISTRY", (testenv::testDirectory() + "/elsewhere.db").c_str());
    // The child has its own copy of the environment from the fork, so this switch does not
    // redirect it.
    ASSERT_EQ(setDword(HKEY_CURRENT_USER, "n", 1), ERROR_SUCCESS);
  }
  // Signalled only after the block, so all of the child's writes happen once the parent has left
  // the database.
  child.channel().signal();
  EXPECT_EQ(child.wait(), 0);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kValuesPerWriter));
}

TEST(RegistryConcurrency, ThreadsWritingAtOnceLoseNone) {
  Key shared;
  ASSERT_EQ(create(HKEY_CURRENT_USER, "Software\\Threads", shared), ERROR_SUCCESS);
  std::atomic<int> failures{0};
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < kWriters; ++writer)
    threads.emplace_back([&, writer] {
      // Half write through the shared handle, half through handles of their own.
      Key own;
      // The path differs in case from the one created, so these writers also depend on
      // case-insensitive lookup to reach the same key.
      if (writer % 2 && open(HKEY_CURRENT_USER, "SOFTWARE\\threads", own) != ERROR_SUCCESS) ++failures;
      failures += writeValues(writer % 2 ? own.get() : shared.get(), writer);
    });
  std::thread reader([&] {
    while (writing) {
      char name[32];
      for (DWORD index = 0;; ++index) {
        // Reset on each round because the call replaces the capacity with the length of the name.
        DWORD length = sizeof name;
        const LONG error = RegEnumValueA(shared.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (error == ERROR_NO_MORE_ITEMS) break;
        if (error != ERROR_SUCCESS) {
          ++failures;
          break;
        }
      }
    }
  });
  for (std::thread& thread : threads) thread.join();
  // Cleared only after the writers are joined, so the reader enumerates during the writes; joining
  // the reader first would wait forever.
  writing = false;
  reader.join();
  EXPECT_EQ(failures, 0);
  expectAllValues(shared.get());
}

}  // namespace
