#pragma once
// The per-user runtime folder that holds named sections, mutexes, windows and device sockets.
//
// $ZAMO_RUNTIME_DIR when set (tests give each process its own), else $XDG_RUNTIME_DIR/zamo,
// else /tmp/zamo-<uid>. Created with mode 0700; a folder owned by someone else or open to
// group or others is refused.
#include <stdexcept>
#include <string>

namespace winsys {

class RuntimeDirError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The folder path, created on first use. Throws RuntimeDirError with a clear message when the folder
// cannot be created or is not private to the user.
std::string runtimeDirectory();

// Checks that an existing folder belongs to the current user and is closed to everyone else.
// Returns an empty string when it is private, else the reason it is refused.
std::string checkPrivateDirectory(const std::string& path);

// A file name inside the runtime folder for a kernel-object name: kind is a short prefix ("sec",
// "mtx", "wnd"); the name is escaped so that any object name gives one plain file name.
// "Global\" and "Local\" prefixes name the same object as the bare name.
std::string runtimeObjectPath(const std::string& kind, const std::string& objectName);

// Removes what processes that ended without closing their objects left in the runtime folder: window
// sockets nobody listens on with the native windows they published, and section and mutex files no
// process holds. Objects being created at the same time are safe: creation and this clean-up take the
// same folder lock. A kind whose lock someone else holds is skipped, never waited for. Does nothing
// when the folder does not exist or is not private. Returns the number of objects removed.
int removeStaleRuntimeObjects();

// removeStaleRuntimeObjects at most once per half minute in this process; window creation
// calls it, so that long-running programs clean up too.
void removeStaleRuntimeObjectsNowAndThen();

}  // namespace winsys
