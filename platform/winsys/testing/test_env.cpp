/*
 * Finds the test's folder and the built programs and libraries through environment variables, and
 * changes folder modes for a limited time, remembering each old mode.
 */
#include "test_env.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testenv {

std::string testDirectory() {
  const char* dir = std::getenv("ZAMO_TEST_DIR");
  if (!dir) throw std::logic_error("ZAMO_TEST_DIR is not set: link winsys_testmain");
  return dir;
}

static std::string fromEnv(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  return value ? std::string(value) : fallback;
}

std::string binPath(const std::string& program) { return fromEnv("ZAMO_BIN_DIR", ".") + "/" + program; }
std::string libPath(const std::string& library) { return fromEnv("ZAMO_LIB_DIR", ".") + "/" + library; }

ScopedOpenFolders::ScopedOpenFolders(const std::string& path, mode_t mode) {
  // The process folder is the parent of each test's own folder; nothing above it is touched.
  const std::string top = std::filesystem::path(testDirectory()).parent_path().string();
  if (path.compare(0, top.size(), top) != 0) throw std::logic_error(path + " lies outside the test folder");
  // Climbs while the path is at least as long as top. With top "/t/x" and path "/t/x/1/run" it
  // visits "/t/x/1/run", "/t/x/1" and "/t/x", then ends at "/t".
  for (std::filesystem::path p = path; p.string().size() >= top.size(); p = p.parent_path()) {
    struct stat st {};
    // stat comes first, so st holds the mode from before the change. A folder where either call
    // fails is not saved, and the destructor leaves it alone.
    if (stat(p.c_str(), &st) != 0 || chmod(p.c_str(), mode) != 0) continue;
    saved_.emplace_back(p.string(), st.st_mode & 07777);
  }
}

ScopedOpenFolders::~ScopedOpenFolders() {
  for (const auto& [path, mode] : saved_) chmod(path.c_str(), mode);
}

}  // namespace testenv
