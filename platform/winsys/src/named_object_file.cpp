#include "named_object_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "posix_error.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/runtime.h"

namespace winsys::detail {
namespace {

// Open-file-description locks over the whole file: they belong to one open() of the file, so two
// handles of one process tell each other apart just as two processes do.
bool setLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool sameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

FolderLock::FolderLock(const std::string& directory, const std::string& kind, Wait wait)
    : path_(directory + "/.lock." + kind) {
  // Never through a link, and never anything but a plain file of this user: a lock that is not ours
  // to take is no lock, and going on without it would let two creators meet.
  fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
  struct stat st {};
  if (!fd_ || fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    errno_ = fd_ ? EACCES : errno;
    error_ = errno_ == ELOOP || errno_ == EISDIR ? ERROR_ACCESS_DENIED : errorFromErrno(errno_);
    fd_.reset();
    return;
  }
  // Holders run in real time while a test's clock may run far ahead: the wait also lasts a short real
  // time, so that a holder that is merely slow is not taken for a stopped one.
  Clock& clock = winsys::clock();
  Clock& real = systemClock();
  const std::uint64_t start = clock.nowMs();
  const std::uint64_t realStart = real.nowMs();
  DWORD pause = 1;
  for (;;) {
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    const std::uint64_t waited = clock.nowMs() - start;
    const bool clockDone = waited >= kFolderLockWaitMs;
    if (wait == Wait::Never || (clockDone && real.nowMs() - realStart >= kFolderLockRealWaitMs)) {
      errno = ETIMEDOUT;
      break;
    }
    if (clockDone)
      real.sleepMs(pause);
    else
      clock.sleepMs(static_cast<DWORD>(std::min<std::uint64_t>(pause, kFolderLockWaitMs - waited)));
    pause = std::min<DWORD>(pause * 2, 32);
  }
  errno_ = errno;
  error_ = errno_ == ETIMEDOUT ? ERROR_TIMEOUT : errorFromErrno(errno_);
  fd_.reset();
}

void FolderLock::report(const char* what, const std::string& objectPath) const {
  if (error_ == ERROR_TIMEOUT) {
    std::fprintf(stderr, "winsys: %s %s failed (error %u): the lock %s stayed taken for %llu ms\n", what,
                 objectPath.c_str(), static_cast<unsigned>(error_), path_.c_str(),
                 static_cast<unsigned long long>(kFolderLockWaitMs));
  } else {
    std::fprintf(stderr, "winsys: %s %s failed (error %u): cannot use the lock %s: %s\n", what, objectPath.c_str(),
                 static_cast<unsigned>(error_), path_.c_str(),
                 errno_ == EACCES ? "not a plain file of this user" : std::strerror(errno_));
  }
}

namespace {
thread_local DWORD closeFailure = ERROR_SUCCESS;
}

void noteCloseFailure(DWORD error) { closeFailure = error; }
DWORD takeCloseFailure() { return std::exchange(closeFailure, ERROR_SUCCESS); }

std::string objectPath(const std::string& kind, const std::string& name) {
  try {
    return runtimeObjectPath(kind, name);
  } catch (const RuntimeDirError& error) {
    std::fprintf(stderr, "winsys: %s\n", error.what());
    return {};
  }
}

NamedObjectFile::Result NamedObjectFile::acquire(const std::string& kind, const std::string& path, bool create,
                                                 const Prepare& prepare) {
  Result result;
  if (path.empty()) {
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  const FolderLock folderLock(parentOf(path), kind);
  if (!folderLock.held()) {
    folderLock.report(create ? "creating" : "opening", path);
    result.error = folderLock.error();
    return result;
  }
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600));
  if (!fd) {
    result.error = errorFromErrno(errno);
    return result;
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  const bool alone = setLock(fd.get(), F_WRLCK);
  if (!alone && errno != EAGAIN && errno != EACCES) {
    result.error = errorFromErrno(errno);
    return result;
  }
  if (alone) {
    // Nobody holds the object: either it is new, or its file was left behind by a process that died.
    if (!create || ftruncate(fd.get(), 0) != 0) {
      const int error = errno;
      unlink(path.c_str());
      result.error = create ? errorFromErrno(error) : ERROR_FILE_NOT_FOUND;
      return result;
    }
  }
  if (const DWORD error = prepare(fd.get(), alone); error != ERROR_SUCCESS) {
    if (alone) unlink(path.c_str());
    result.error = error;
    return result;
  }
  // Downgrades a write lock, or joins the other holders' read locks (closers only take the write lock
  // under the folder lock, so this cannot conflict).
  if (!setLock(fd.get(), F_RDLCK)) {
    result.error = errorFromErrno(errno);
    if (alone) unlink(path.c_str());
    return result;
  }
  result.file.reset(new NamedObjectFile(kind, path, std::move(fd)));
  result.created = alone;
  result.error = ERROR_SUCCESS;
  return result;
}

bool removeUnheldObjectFile(const std::string& path) {
  // Never blocks and never follows a link: whatever else lies in the folder is left alone.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) return false;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  // Holding the write lock while removing: a holder would have kept it from us. The name must still
  // lead to the file that was locked.
  return setLock(fd.get(), F_WRLCK) && sameFile(fd.get(), path) && unlink(path.c_str()) == 0;
}

NamedObjectFile::NamedObjectFile(std::string kind, std::string path, UniqueFd fd)
    : kind_(std::move(kind)), path_(std::move(path)), fd_(std::move(fd)) {}

NamedObjectFile::~NamedObjectFile() {
  const FolderLock folderLock(parentOf(path_), kind_);
  if (!folderLock.held()) {
    // Dropping this hold is safe without the lock; removing the file is not. A file nobody holds is
    // what the clean-up removes.
    folderLock.report("closing", path_);
    noteCloseFailure(folderLock.error());
    return;
  }
  if (setLock(fd_.get(), F_WRLCK) && sameFile(fd_.get(), path_)) unlink(path_.c_str());
  // Closing the descriptor drops this process's lock.
}

}  // namespace winsys::detail
