#pragma once
// The file behind a named kernel object (section, mutex) in the runtime folder.
//
// Every process that uses the object keeps the file open with an open-file-description read lock on
// it. Whoever can take the write lock is alone with the object: a creator then starts it afresh (a
// file left behind by a crashed process counts as gone), a closer removes it. Creation, opening and
// removal run under a lock on the folder per kind of object, so that they never interleave between
// processes or threads. A process that is stopped while it holds that lock cannot make the others
// wait for ever: they give up after a bounded wait and say which lock kept them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "winsys/errors.h"
#include "winsys/types.h"
#include "winsys/unique_fd.h"

namespace winsys::detail {

using winsys::UniqueFd;

// The kinds of objects in the runtime folder; a file's name is the kind, a full stop and the name.
constexpr const char* kSectionKind = "sec";
constexpr const char* kMutexKind = "mtx";
constexpr const char* kWindowSocketKind = "wnd";
// The native window published for a window; it lives and goes with the window's socket.
constexpr const char* kNativeWindowKind = "nwnd";

// Holders keep a folder lock for a few system calls. One that keeps it this long is stopped or hung.
constexpr std::uint64_t kFolderLockWaitMs = 3000;
// The least real time a bounded wait lasts, whatever the process clock says.
constexpr std::uint64_t kFolderLockRealWaitMs = 200;

// Exclusive lock over the creation, opening and removal of one kind of object, across processes and
// threads (flock on a fresh descriptor of a lock file that no object name can produce).
class FolderLock {
public:
  enum class Wait {
    Bounded,  // up to kFolderLockWaitMs on the process clock
    Never,    // for work that can be skipped when someone else is at it
  };
  FolderLock(const std::string& directory, const std::string& kind, Wait wait = Wait::Bounded);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() = default;

  bool held() const { return error_ == ERROR_SUCCESS; }
  // ERROR_TIMEOUT when another holder kept it; ERROR_ACCESS_DENIED when the lock file is no plain file
  // of this user (a folder, a link); else why it could not be opened.
  DWORD error() const { return error_; }
  const std::string& path() const { return path_; }

  // Writes to standard error why the lock was not taken and what that stopped.
  void report(const char* what, const std::string& objectPath) const;

private:
  std::string path_;
  UniqueFd fd_;
  DWORD error_ = ERROR_SUCCESS;
  int errno_ = 0;
};

class NamedObjectFile {
public:
  // Called under the folder lock with the object's open file. `created` tells whether the object is
  // new (its file is empty then). Returns ERROR_SUCCESS, or the error that makes the call fail; a new
  // file is removed again on failure.
  using Prepare = std::function<DWORD(int fd, bool created)>;

  struct Result {
    std::unique_ptr<NamedObjectFile> file;  // null on failure
    bool created = false;
    DWORD error = 0;  // ERROR_SUCCESS unless file is null
  };

  // Opens the object of `kind` ("sec", "mtx") whose file is `path` (from objectPath), or creates it
  // when `create` is set. Without `create`, a missing object gives ERROR_FILE_NOT_FOUND.
  static Result acquire(const std::string& kind, const std::string& path, bool create, const Prepare& prepare);

  NamedObjectFile(const NamedObjectFile&) = delete;
  NamedObjectFile& operator=(const NamedObjectFile&) = delete;
  // Drops this process's hold; removes the file when no other holder is left. When the folder lock
  // cannot be had, the file stays for the clean-up and the failure is noted for CloseHandle.
  ~NamedObjectFile();

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

private:
  NamedObjectFile(std::string kind, std::string path, UniqueFd fd);

  std::string kind_;
  std::string path_;
  UniqueFd fd_;
};

// Removes the file of an object of `kind` that no process holds (left by a process that died).
// The caller holds the folder lock of that kind. false when the file is held, is not a plain file of
// this user, or is gone.
bool removeUnheldObjectFile(const std::string& path);

// Why this thread's last drop of a named object could not withdraw it (ERROR_SUCCESS: it could);
// taking it clears it.
void noteCloseFailure(DWORD error);
DWORD takeCloseFailure();

// The file path of the object `name` of `kind`, or an empty string when the runtime folder cannot be
// used (the reason goes to standard error; callers fail with ERROR_ACCESS_DENIED).
std::string objectPath(const std::string& kind, const std::string& name);

}  // namespace winsys::detail
