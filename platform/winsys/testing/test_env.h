#pragma once
// What the shared test main sets up for each test process.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "scoped_env.h"

namespace testenv {

// The private folder of this test process (runtime folder, registry, XDG folders live below it).
// Child processes started by a test inherit it through the environment.
std::string testDirectory();

// Path of a program or library built by the project (ZAMO_BIN_DIR / ZAMO_LIB_DIR).
std::string binPath(const std::string& program);
std::string libPath(const std::string& library);

// Opens every folder from the test process's folder down to path to other users (mode, for example
// 0711) while alive, and puts the modes back: for tests that let a process of another user in.
class ScopedOpenFolders {
public:
  ScopedOpenFolders(const std::string& path, mode_t mode);
  ~ScopedOpenFolders();
  ScopedOpenFolders(const ScopedOpenFolders&) = delete;
  ScopedOpenFolders& operator=(const ScopedOpenFolders&) = delete;

private:
  std::vector<std::pair<std::string, mode_t>> saved_;
};

}  // namespace testenv
