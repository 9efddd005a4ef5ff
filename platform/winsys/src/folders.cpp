/*
 * Finds the user's document, settings, data and temporary folders from the environment, with
 * fallbacks below the home folder or at fixed paths. specialFolderPath picks the source for a
 * folder kind, trims trailing slashes and creates the folder on request. The SHGet functions wrap
 * it and copy the result into the caller's buffer, while GetTempPathA relies on tempPath alone.
 */
#include "winsys/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "posix_error.h"
#include "user_account.h"
#include "winsys/errors.h"

namespace winsys {
namespace {

constexpr std::size_t kPathCharacters = 260;
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);  // E_INVALIDARG

// A relative value counts as unset, so callers go on to their fallback instead of depending on the
// current directory.
std::string absoluteFromEnv(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder() {
  std::string home = absoluteFromEnv("HOME");
  if (!home.empty()) return home;
  // Without a usable HOME the account record decides; if that fails too, the empty result makes
  // the folders below home empty as well.
  detail::UserAccount account;
  return detail::currentUserAccount(account) ? account.home : std::string();
}

// A folder below home, or empty when there is no home folder.
std::string belowHome(const std::string& relative) {
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/" + relative;
}

std::string configHome() {
  std::string folder = absoluteFromEnv("XDG_CONFIG_HOME");
  return folder.empty() ? belowHome(".config") : folder;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string documentsFromUserDirs() {
  const std::string config = configHome();
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(file, line);) {
    // The prefix is compared first, so back() is not reached for an empty line.
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    // Drops the key with its opening quote in front and the closing quote at the end.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 6, "$HOME/") == 0) {
      const std::string home = homeFolder();
      // Position 5 is the slash after $HOME, so $HOME/Papers with the home /home/u gives
      // /home/u/Papers.
      return home.empty() ? std::string() : home + value.substr(5);
    }
    // The first matching line decides, even if its value is unusable; an empty result sends
    // documentsFolder() to its default.
    return value.size() > 0 && value[0] == '/' ? value : std::string();
  }
  return {};
}

std::string documentsFolder() {
  std::string folder = absoluteFromEnv("XDG_DOCUMENTS_DIR");
  if (folder.empty()) folder = documentsFromUserDirs();
  return folder.empty() ? belowHome("Documents") : folder;
}

std::string commonDataFolder() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs ? dirs : "";
  // Takes the first absolute entry and skips empty and relative ones: data::/opt/share:/usr/share
  // gives /opt/share.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list[start] == '/') return list.substr(start, end - start);
    start = end + 1;
  }
  return "/usr/local/share";
}

bool makeFolders(const std::string& path, mode_t mode) {
  // Creates one level at a time from the top: /a/b/c makes /a, /a/b and /a/b/c. The search starts
  // at 1 to pass over the root slash, and the last round, with no slash left, takes the whole
  // path.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string level = path.substr(0, slash);
    if (mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes from a plain file of that name, so the end of the path must prove to be a
  // folder.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string specialFolderPath(int folder, bool create) {
  std::string path;
  // Folders of the user are created for the owner alone; the common data folder gets 0755 so that
  // others can read it.
  mode_t mode = 0700;
  switch (folder) {
    case CSIDL_PERSONAL:
      path = documentsFolder();
      break;
    case CSIDL_APPDATA:
      path = configHome();
      break;
    case CSIDL_LOCAL_APPDATA:
      path = absoluteFromEnv("XDG_DATA_HOME");
      if (path.empty()) path = belowHome(".local/share");
      break;
    case CSIDL_COMMON_APPDATA:
      path = commonDataFolder();
      mode = 0755;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return {};
  }
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (create && !makeFolders(path, mode)) {
    SetLastError(detail::errorFromErrno(errno));
    return {};
  }
  return path;
}

std::string tempPath() {
  std::string path = absoluteFromEnv("TMPDIR");
  if (path.empty()) path = "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

}  // namespace winsys

HRESULT SHGetFolderPathA(HWND__*, int folder, HANDLE, DWORD, LPSTR path) {
  // The create flag shares the argument with the folder number and has to be removed before the
  // comparison.
  const int kind = folder & ~CSIDL_FLAG_CREATE;
  if (!path || (kind != CSIDL_PERSONAL && kind != CSIDL_APPDATA && kind != CSIDL_LOCAL_APPDATA &&
                kind != CSIDL_COMMON_APPDATA))
    return winsys::kInvalidArgument;
  const std::string found = winsys::specialFolderPath(kind, (folder & CSIDL_FLAG_CREATE) != 0);
  // The buffer is taken to hold 260 characters with the terminator, so a path may have at most
  // 259.
  if (found.empty() || found.size() >= winsys::kPathCharacters) return E_FAIL;
  std::memcpy(path, found.c_str(), found.size() + 1);
  return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND__* owner, LPSTR path, int folder, BOOL create) {
  return SHGetFolderPathA(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) ==
         S_OK;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const std::string path = winsys::tempPath();
  // A size that leaves no room for the terminator copies nothing and returns the size needed. For
  // /tmp/ a size of 5 returns 6, while a size of 6 copies the path and returns 5.
  if (!buffer || size <= path.size()) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
