/*
 * Provides the file operations of the library: queries, reading, copying, creating and deleting
 * folders, listings and temporary names. The listings and fileExists all go through findEntries,
 * so they share its wildcard rules and its name order. Most failures come back as false, -1 or a
 * shorter list; readFile throws instead. Tests differ in how they treat symbolic links:
 * isDirectory and regularFile follow them, while entryExists looks at the link itself.
 */
#include "wox/fileutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "directory_entries.h"
#include "winsys/clock.h"
#include "winsys/folders.h"
#include "wox/exception.h"
#include "wox/pathutil.h"

namespace wox {
namespace {

constexpr std::size_t kPathLimit = 4096;  // PATH_MAX, the Linux limit of a path

bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

std::string withSlash(const std::string& directory) {
  return !directory.empty() && directory.back() == '/' ? directory : directory + "/";
}

bool regularFile(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Uses lstat so that a dangling link still counts as an entry, which keeps its name from being
// taken for a free one.
bool entryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool isDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A '*' or '?' in the last part is a wildcard here, and folders and dangling links count as
// matches too.
bool fileExists(const std::string& pathOrPattern) { return !detail::findEntries(pathOrPattern).empty(); }

int getFileSize(const std::string& path) {
  struct stat st {};
  if (!regularFile(path, st) || access(path.c_str(), R_OK) != 0) return -1;
  // A size that does not fit an int is reported as -1, the same answer as for a missing or
  // unreadable file.
  return st.st_size > INT_MAX ? -1 : static_cast<int>(st.st_size);
}

void readFile(std::vector<char>& out, const std::string& path) {
  struct stat st {};
  // The type is tested before opening because fopen can succeed on a folder and can block on a
  // pipe.
  std::unique_ptr<std::FILE, FileCloser> file(regularFile(path, st) ? std::fopen(path.c_str(), "rb") : nullptr);
  if (!file) throw FatalException("File not found: " + path);
  std::vector<char> contents;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) contents.insert(contents.end(), chunk, chunk + got);
  if (std::ferror(file.get())) throw FatalException("File not found: " + path);
  // Swapped in last, so the caller's buffer keeps its old contents when anything above throws.
  out.swap(contents);
}

bool copyFile(const std::string& existing, const std::string& target, bool overwrite) {
  // A folder is refused on either side: as a target it would not mean "copy into it";
  // copyFileToDirectory does that.
  if (!entryExists(existing) || isDirectory(existing) || isDirectory(target)) return false;
  if (!overwrite && entryExists(target)) return false;
  std::error_code error;
  const auto options = overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
  return std::filesystem::copy_file(existing, target, options, error) && !error;
}

bool copyFileToDirectory(const std::string& file, const std::string& directory, bool overwrite) {
  if (!entryExists(file) || isDirectory(file)) return false;
  std::string name;
  splitPath(file, nullptr, &name);
  const std::string target = directory + "/" + name;
  // Checked before makeDirectories, so an overlong target leaves no new folders behind.
  if (target.size() >= kPathLimit) return false;
  // The result is not needed: if the folder is still absent, copyFile fails. A relative directory
  // is not created, so it must exist already.
  makeDirectories(directory);
  return copyFile(file, target, overwrite);
}

bool makeDirectories(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::vector<std::string> levels;
  for (std::size_t start = 1; start < path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Skips the empty parts of doubled slashes: "/a//b/" yields the levels "/a" and "/a//b". The
    // path "/" yields none and is refused below.
    if (end > start) levels.push_back(path.substr(0, end));
    start = end + 1;
  }
  if (levels.empty()) return false;
  // Parents come first because mkdir creates one level at a time. Levels made before a failure
  // stay in place.
  for (const std::string& level : levels)
    if (!isDirectory(level) && mkdir(level.c_str(), 0777) != 0) return false;
  return true;
}

void deleteTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  // Removes a symbolic link itself rather than what it points to. Errors are dropped, so part of
  // the tree may remain.
  std::filesystem::remove_all(path, ignored);
}

void listFiles(const std::string& directory, const std::string& extension, std::vector<std::string>& out) {
  for (const detail::DirectoryEntry& entry : detail::findEntries(directory + "*." + extension))
    if (!isDotEntry(entry.name)) out.push_back(entry.name);
}

void listFilesRecursive(const std::string& directory, const std::string& pattern, bool recurse,
                        std::vector<std::string>& out) {
  const std::string folder = withSlash(directory);
  for (const detail::DirectoryEntry& entry : detail::findEntries(folder + pattern))
    if (!entry.directory && !isDotEntry(entry.name)) out.push_back(folder + entry.name);
  if (!recurse) return;
  // A second search with "*" is needed because pattern applies to files: with "*.txt" a subfolder
  // "docs" would otherwise be missed. Links to folders are not entered, so a link back to a parent
  // cannot cause endless recursion.
  for (const detail::DirectoryEntry& entry : detail::findEntries(folder + "*"))
    if (entry.directory && !entry.link && !isDotEntry(entry.name))
      listFilesRecursive(folder + entry.name, pattern, true, out);
}

void listDirectories(const std::string& directory, std::vector<std::string>& out) {
  for (const detail::DirectoryEntry& entry : detail::findEntries(directory + "*"))
    if (entry.directory && entry.name[0] != '.') out.push_back(getFileTitle(entry.name));
}

void listDirectoriesRecursive(const std::string& directory, bool recurse, std::vector<std::string>& out) {
  const std::string folder = withSlash(directory);
  for (const detail::DirectoryEntry& entry : detail::findEntries(folder + "*")) {
    if (!entry.directory || isDotEntry(entry.name)) continue;
    out.push_back(folder + entry.name);
    // A linked folder is listed but not entered, which keeps cycles of links from recursing
    // forever.
    if (recurse && !entry.link) listDirectoriesRecursive(folder + entry.name, true, out);
  }
}

bool isOutsidePersonalFolder(const std::string& path) {
  if (path.empty()) return false;
  char personal[260];
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, personal) != S_OK) return false;
  return path.find(personal) == std::string::npos;
}

// Returns a name that was free when tested and does not create the file, so another process can
// still take it. The extension must not be empty, as at(0) throws then; its leading dot is
// optional.
std::string makeUniqueTempFileName(const std::string& prefix, const std::string& extension,
                                   const std::string* directory) {
  const bool dotted = extension.at(0) == '.';
  const std::string folder = directory ? *directory : winsys::tempPath();
  const std::string start = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + prefix;
  // Each try takes a newer count; a clock that stands still must not keep us here.
  for (std::uint64_t tick = GetTickCount();; tick = std::max<std::uint64_t>(GetTickCount(), tick + 1)) {
    char hex[24];
    // The count is cut to 32 bits. Folder "/tmp", prefix "ab", count 255 and extension "txt" give
    // "/tmp/abff.txt".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(static_cast<DWORD>(tick)));
    const std::string name = start + hex + (dotted ? "" : ".") + extension;
    if (!entryExists(name)) return name;
  }
}

}  // namespace wox
