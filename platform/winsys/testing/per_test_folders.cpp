#include "per_test_folders.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace testenv {

void removeLeftIpcObjects(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/tmp", ignored)) {
    if (entry.path().filename().string().rfind("qipc_", 0) != 0) continue;
    const key_t key = ftok(entry.path().c_str(), 'Q');
    if (key == -1) continue;
    shmid_ds segment{};
    if (const int id = shmget(key, 0, 0); id != -1 && shmctl(id, IPC_STAT, &segment) == 0 && segment.shm_nattch == 0)
      shmctl(id, IPC_RMID, nullptr);
    if (const int id = semget(key, 0, 0); id != -1) semctl(id, 0, IPC_RMID);
  }
}

void useTestFolder(const std::string& folder) {
  setenv("ZAMO_TEST_DIR", folder.c_str(), 1);
  setenv("ZAMO_RUNTIME_DIR", (folder + "/run").c_str(), 1);
  setenv("ZAMO_REGISTRY", (folder + "/registry.db").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  // Qt's named shared memory and semaphores are keyed by files in the temporary folder, so that
  // tests running side by side each meet their own.
  const std::string temporary = folder + "/tmp";
  mkdir(temporary.c_str(), 0700);
  setenv("TMPDIR", temporary.c_str(), 1);
}

void PerTestFolders::OnTestStart(const ::testing::TestInfo&) {
  // Short names: socket paths below the runtime folder have a small limit.
  folder_ = root_ + "/" + std::to_string(++count_);
  if (mkdir(folder_.c_str(), 0700) != 0) ADD_FAILURE() << "cannot create the test folder " << folder_;
  useTestFolder(folder_);
  environment_ = currentEnvironment();
}

void PerTestFolders::OnTestEnd(const ::testing::TestInfo&) {
  for (const std::string& change : restoreEnvironment(environment_))
    ADD_FAILURE() << "the test left the environment variable " << change;
  if (!std::getenv("ZAMO_KEEP_TEST_DIR")) {
    removeLeftIpcObjects(folder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Between tests and after the last one, the process folder is in use again.
  useTestFolder(root_);
}

}  // namespace testenv
