#pragma once
// What the shared test main sets up for each test process.
#include <optional>
#include <string>

namespace testenv {

// The private folder of this test process (runtime folder, registry, XDG folders live below it).
// Child processes started by a test inherit it through the environment.
std::string testDirectory();

// Path of a program or library built by the project (ZAMO_BIN_DIR / ZAMO_LIB_DIR).
std::string binPath(const std::string& program);
std::string libPath(const std::string& library);

// Sets (or with null removes) an environment variable while alive.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testenv
