/*
 * Works out the database path from the environment or the user's home folder, and makes the
 * folders and file for it. registryPath creates nothing and runs for each transaction;
 * prepareDatabaseFile runs only when a connection is opened for writing.
 */
#include "registry_path.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "winsys/registry.h"

namespace winsys {
namespace {

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Holds the strings that entry points to, so the result must be copied out before it goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/tmp";
}

}  // namespace

std::string registryPath() {
  // Read on every call: tests move the database between cases through the environment.
  if (const char* path = std::getenv("ZAMO_REGISTRY"); path && *path) return path;
  // The base folder rules ignore a relative XDG_DATA_HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::string(data) + "/zamo/registry.db";
  return homeDirectory() + "/.local/share/zamo/registry.db";
}

namespace reg {

bool prepareDatabaseFile(const std::string& path) {
  // Starting at 1 skips the root slash: "/a/b/r.db" makes "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // Without O_TRUNC an existing database keeps its content, and the mode applies only to a new
  // file.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace reg
}  // namespace winsys
