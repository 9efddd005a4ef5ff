// The foreground functions over the installed native window system and the published native windows.
#include "winsys/foreground.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "named_object_file.h"
#include "window_table.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"
#include "winsys/unique_fd.h"

namespace winsys {
namespace {

constexpr const char* kKind = detail::kNativeWindowKind;

// Not owned: the installed system must stay alive until it is replaced. Null means none is
// installed.
std::atomic<NativeWindowSystem*> installed{nullptr};

// Lower-case hex without prefix or leading zeros, so 255 gives ff. windowOfNative() reads the id
// back from the file name in base 16.
std::string hexId(DWORD id) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", id);
  return hex;
}

std::string publicationPath(DWORD windowId) { return runtimeObjectPath(kKind, hexId(windowId)); }

// Returns 0 for no native window, which covers a missing, empty or unreadable file and text that
// does not start with a number.
NativeWindow readNative(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return 0;
  // Reading one byte less than the zeroed buffer holds leaves a terminator for strtoull. The 31
  // bytes are enough for a 64-bit number of up to 20 digits.
  char text[32] = {};
  const ssize_t length = ::read(fd.get(), text, sizeof text - 1);
  if (length <= 0) return 0;
  return std::strtoull(text, nullptr, 10);
}

// Written under a temporary name and renamed, so that a reader never sees half a number.
bool writeNative(const std::string& path, NativeWindow native) {
  const std::string temporary = path + ".new";
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return false;
  const std::string text = std::to_string(native);
  // A short write counts as a failure, so a truncated number is not renamed into place.
  const bool written = ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// The native window of a live window, or 0 with the error set.
NativeWindow nativeOrFail(HWND window) {
  // Needs an installed system, a live window and a published number. The callers below use
  // nativeWindowSystem() without a null test on the strength of this check, so the system must not
  // be uninstalled while they run.
  const NativeWindow native = installed.load() && IsWindow(window) ? publishedNativeWindow(window) : 0;
  if (!native) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return native;
}

}  // namespace

void setNativeWindowSystem(NativeWindowSystem* system) { installed.store(system); }
NativeWindowSystem* nativeWindowSystem() { return installed.load(); }

BOOL publishNativeWindow(HWND window, NativeWindow native) {
  if (!detail::findWindow(hwndId(window))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const std::string path = publicationPath(hwndId(window));
  // Publishing 0 withdraws the number, and a file that is already gone counts as success.
  if (native == 0) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  if (writeNative(path, native)) return TRUE;
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Does not test whether the window still lives; callers that care ask IsWindow() themselves.
NativeWindow publishedNativeWindow(HWND window) {
  const DWORD id = hwndId(window);
  return id ? readNative(publicationPath(id)) : 0;
}

// Searches every publication in the runtime folder, so windows of other processes are found too.
// Null when nothing matches.
HWND windowOfNative(NativeWindow native) {
  if (!native) return nullptr;
  const std::string folder = runtimeDirectory();
  const std::string prefix = std::string(kKind) + ".";
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return nullptr;
  HWND found = nullptr;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    // Ids contain no dot, so a further dot after the prefix marks a temporary file of
    // writeNative(), such as one ending in .new, and is passed over.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.find('.', prefix.size()) != std::string::npos) continue;
    const HWND window = hwndFromId(static_cast<DWORD>(std::strtoul(name.c_str() + prefix.size(), nullptr, 16)));
    // IsWindow() rejects a file left behind by a window that is gone, and the search goes on to a
    // later match.
    if (readNative(folder + "/" + name) == native && IsWindow(window)) {
      found = window;
      break;
    }
  }
  ::closedir(directory);
  return found;
}

namespace detail {
// Works from the id alone, without looking the window up, and ignores a file that does not exist.
void withdrawNativeWindow(DWORD windowId) { ::unlink(publicationPath(windowId).c_str()); }
}  // namespace detail

}  // namespace winsys

using winsys::NativeWindow;

HWND GetForegroundWindow() {
  winsys::NativeWindowSystem* system = winsys::nativeWindowSystem();
  // Null also when the active native window has not been published by a live window.
  return system ? winsys::windowOfNative(system->activeWindow()) : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  const NativeWindow native = winsys::nativeOrFail(window);
  // A native window of 0 ends the expression before the system is used, with the error already set
  // by nativeOrFail().
  return native && winsys::nativeWindowSystem()->activate(native);
}

BOOL BringWindowToTop(HWND window) {
  const NativeWindow native = winsys::nativeOrFail(window);
  return native && winsys::nativeWindowSystem()->raise(native);
}

BOOL IsIconic(HWND window) {
  const NativeWindow native = winsys::nativeOrFail(window);
  return native && winsys::nativeWindowSystem()->isIconic(native);
}

BOOL OpenIcon(HWND window) {
  const NativeWindow native = winsys::nativeOrFail(window);
  return native && winsys::nativeWindowSystem()->restore(native);
}
