/*
 * Picks the per-user runtime folder from the environment, creates it on demand and turns object
 * names into file paths inside it. Each request for an object path goes through the folder check
 * again, so a folder that is not private to the user ends in a RuntimeDirError instead of a path.
 * Choosing the path and checking the folder create nothing, which lets the stale-object clean-up
 * use both without making a folder.
 */
#include "winsys/runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime_folder.h"

namespace winsys {

std::string chosenRuntimePath() {
  if (const char* dir = std::getenv("ZAMO_RUNTIME_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return std::string(xdg) + "/zamo";
  return "/tmp/zamo-" + std::to_string(getuid());
}

std::string checkPrivateDirectory(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link at the path itself, so a symbolic link is refused as not a
  // directory, even if its target would pass.
  if (lstat(path.c_str(), &st) != 0) return "cannot inspect " + path + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return path + " is not a directory";
  if (st.st_uid != getuid())
    return path + " belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(getuid());
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return path + " is open to other users (mode " + mode + ", expected 0700)";
  }
  return {};
}

std::string runtimeDirectory() {
  // Computed per call: tests move the folder between cases through the environment.
  const std::string path = chosenRuntimePath();
  // An existing entry is accepted here whatever it is; the check below decides whether it can be
  // used.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw RuntimeDirError("cannot create the runtime folder " + path + ": " + std::strerror(errno));
  const std::string reason = checkPrivateDirectory(path);
  if (!reason.empty()) throw RuntimeDirError("refusing the runtime folder: " + reason);
  return path;
}

std::string runtimeObjectPath(const std::string& kind, const std::string& objectName) {
  std::string name = objectName;
  // At most one prefix goes, so "Global\x", "Local\x" and "x" share a file, while "Global\Local\x"
  // becomes "Local%5Cx".
  for (const char* prefix : {"Global\\", "Local\\"}) {
    const std::size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) == 0) {
      name.erase(0, length);
      break;
    }
  }
  // Letters, digits, '_' , '-' and '.' stand as they are (a leading '.' is escaped); every other byte
  // becomes %XX, so that distinct names never share a file.
  static const char hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Unsigned, because a negative char shifted right would index outside hex.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (c == '.' && i > 0);
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += hex[c >> 4];
      escaped += hex[c & 15];
    }
  }
  return runtimeDirectory() + "/" + kind + "." + escaped;
}

}  // namespace winsys
