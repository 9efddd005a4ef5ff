#include "winsys/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace winsys
