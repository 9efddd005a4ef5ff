/*
 * Makes an empty directory of a given name below the temporary folder and, if asked, deletes it
 * with its contents at destruction or at the next create. An existing directory of that name is
 * wiped first, so the name is checked before anything under it is touched.
 */
#include "wox/tempdirectory.h"

#include "winsys/folders.h"
#include "wox/exception.h"
#include "wox/fileutil.h"
#include "wox/pathutil.h"

namespace wox {
namespace {

// The name is removed before it is made: it must not reach outside the temporary folder.
bool safeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (std::size_t start = 0; start <= name.size();) {
    // Checks one level at a time: "a/../b" fails at "..", and "a/" fails because the level after
    // the slash is empty.
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string level = name.substr(start, end - start);
    if (level.empty() || level == "." || level == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string temporaryFolder() {
  char buffer[4097];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // A length of the buffer size or more means the path did not fit.
  if (length > 0 && length < sizeof buffer) return std::string(buffer, length);
  return getModuleDirectory();
}

}  // namespace

TempDirectory::TempDirectory(const std::string& name, bool deleteOnDestroy) { create(name, deleteOnDestroy); }

TempDirectory::~TempDirectory() {
  if (deleteOnDestroy_ && isDirectory(path_)) deleteTree(path_);
}

bool TempDirectory::create(const std::string& name, bool deleteOnDestroy) {
  if (deleteOnDestroy_ && isDirectory(path_)) deleteTree(path_);
  // Forgotten before anything can throw, so a failed create leaves no directory to delete later.
  path_.clear();
  deleteOnDestroy_ = false;

  std::string path = temporaryFolder();
  if (path.empty()) throw FatalException(WOX_LOCATED("Could not find temporary path."));
  if (!safeName(name)) throw FatalException(WOX_LOCATED("Could not make directory."));
  if (path.back() == '/') path.pop_back();
  path += "/" + name;
  if (isDirectory(path)) deleteTree(path);
  if (!makeDirectories(path)) throw FatalException(WOX_LOCATED("Could not make directory."));
  path_ = path;
  deleteOnDestroy_ = deleteOnDestroy;
  return true;
}

}  // namespace wox
