/*
 * Finds the file path of a loaded module from an address inside it. GetModuleFileNameA asks
 * moduleFile for the path, which uses dladdr for libraries and /proc/self/exe for the program
 * itself, then copies it out with Windows-style truncation.
 */
#include "winsys/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "winsys/errors.h"

namespace winsys {
namespace {

bool programFile(std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts silently and adds no terminator, so a completely filled buffer counts as
  // failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  path.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// The program's own headers lie in the program's image; comparing image bases tells the program from
// the libraries, whose names dladdr reports but the program's it may not.
const void* programBase() {
  Dl_info info{};
  const void* headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
  return headers && dladdr(headers, &info) ? info.dli_fbase : nullptr;
}

bool moduleFile(const void* address, std::string& path) {
  if (!address) return programFile(path);
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  if (info.dli_fbase == programBase() || !*info.dli_fname) return programFile(path);
  struct FreeDeleter {
    void operator()(char* p) const { free(p); }
  };
  // realpath allocates with malloc, hence the free deleter. If it fails, the name dladdr reported
  // is used unchanged.
  std::unique_ptr<char, FreeDeleter> absolute(realpath(info.dli_fname, nullptr));
  path = absolute ? absolute.get() : info.dli_fname;
  return true;
}

}  // namespace
}  // namespace winsys

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!winsys::moduleFile(module, path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equality is too long as well, because the terminator needs a place: a 10-character path with
  // size 10 yields 9 characters and returns 10.
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  // A size of 11 also returns 10 for that path, so clearing the last error helps callers tell a
  // full result from a cut one.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
