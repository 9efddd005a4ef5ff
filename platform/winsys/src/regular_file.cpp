#include "winsys/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "winsys/unique_fd.h"

namespace winsys {

FileKind fileKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
  return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

OpenResult openRegularFile(const std::string& path, UniqueFd& fd) {
  fd.reset();
  const FileKind kind = fileKind(path);
  if (kind != FileKind::Regular) return kind == FileKind::Missing ? OpenResult::Missing : OpenResult::Refused;
  // The entry may be swapped between the look and the open: the open itself must not block, and what
  // it opened must still be a regular file.
  UniqueFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!opened) return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
  struct stat st {};
  if (::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenResult::Refused;
  fd = std::move(opened);
  return OpenResult::Opened;
}

ReadResult readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  UniqueFd fd;
  switch (openRegularFile(path, fd)) {
    case OpenResult::Opened: break;
    case OpenResult::Missing: return ReadResult::Missing;
    case OpenResult::Refused: return ReadResult::Refused;
    case OpenResult::Failed: return ReadResult::Failed;
  }
  std::string content;
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadResult::Failed;
    if (got == 0) break;
    if (content.size() + static_cast<std::size_t>(got) > maxBytes) return ReadResult::TooLarge;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  out.swap(content);
  return ReadResult::Read;
}

namespace {

// Older than this, a temporary file whose lock is free belongs to no writer: a writer locks its file
// right after making it.
constexpr time_t kTemporaryGraceSeconds = 60;
constexpr std::size_t kTemporarySuffix = 7;  // "." and six letters or digits

bool isTemporaryOf(const std::string& entry, const std::string& base) {
  if (entry.size() != base.size() + kTemporarySuffix || entry.compare(0, base.size(), base) != 0 ||
      entry[base.size()] != '.')
    return false;
  for (std::size_t i = base.size() + 1; i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes one temporary file when its writer is gone: never follows a link, never blocks.
bool removeIfAbandoned(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {}, named {};
  if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) return false;
  if (std::time(nullptr) - opened.st_mtime < kTemporaryGraceSeconds) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  return ::lstat(path.c_str(), &named) == 0 && sameInode(opened, named) && ::unlink(path.c_str()) == 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a link at path leads to, so that writing keeps the link; path itself otherwise.
std::string writtenPath(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : path;
}

bool writeAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

int removeStaleTemporaryFiles(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string base = path.substr(path.rfind('/') + 1);
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (isTemporaryOf(entry->d_name, base) && removeIfAbandoned(folder + "/" + entry->d_name)) ++removed;
  }
  ::closedir(directory);
  return removed;
}

bool replaceRegularFile(const std::string& path, const std::string& content) {
  const std::string target = writtenPath(path);
  removeStaleTemporaryFiles(target);
  std::string temporary = target + ".XXXXXX";
  UniqueFd fd(::mkostemp(&temporary[0], O_CLOEXEC));
  if (!fd) return false;
  // Held until the rename is done, so that no clean-up takes the file from a writer that is slow.
  ::flock(fd.get(), LOCK_EX);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 0777);
  if (!writeAll(fd.get(), content) || ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace winsys
