/*
 * Creates listening and connecting Unix-domain sequenced-packet sockets and checks which user runs
 * the process at the other end. Both directions build their address the same way, so a path too
 * long for sun_path works for either. A connecting caller gets its descriptor only after the
 * peer's user id matches the expected one, and failures on that route come back as Windows error
 * codes.
 */
#include "camdriver/seqpacket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "winsys/errors.h"

namespace camdriver {
namespace {

// -1 means no override. The wider signed type holds that marker beside every uid_t, 0 included.
std::atomic<long long> testPeerUid{-1};

// A socket path longer than sun_path is reached through its folder's descriptor.
class SocketAddress {
public:
  explicit SocketAddress(const std::string& path) {
    std::string name = path;
    if (name.size() >= sizeof(address_.sun_path)) {
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return;
      // folder_ has to stay open as long as the address is used, because the /proc name resolves
      // through it.
      folder_.reset(::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!folder_) return;
      name = "/proc/self/fd/" + std::to_string(folder_.get()) + path.substr(slash);
      // With descriptor 5 the prefix takes 15 bytes, so a last component of up to 91 characters
      // still fits the 108-byte sun_path.
      if (name.size() >= sizeof(address_.sun_path)) return;
    }
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, name.c_str(), name.size() + 1);
    valid_ = true;
  }
  bool valid() const { return valid_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof(address_); }

private:
  sockaddr_un address_{};
  UniqueFd folder_;
  bool valid_ = false;
};

}  // namespace

UniqueFd listenSeqPacket(const std::string& path) {
  SocketAddress address(path);
  if (!address.valid()) {
    errno = ENAMETOOLONG;
    return UniqueFd();
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  ::unlink(path.c_str());
  // bind fails with EADDRINUSE on an existing name, hence the unlink just before.
  if (::bind(fd.get(), address.get(), address.size()) != 0 || ::listen(fd.get(), 16) != 0) return UniqueFd();
  return fd;
}

UniqueFd connectSeqPacket(const std::string& path, DWORD* error) {
  *error = ERROR_GEN_FAILURE;
  SocketAddress address(path);
  if (!address.valid()) {
    *error = ERROR_FILE_NOT_FOUND;
    return UniqueFd();
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  if (::connect(fd.get(), address.get(), address.size()) != 0) {
    const int e = errno;
    if (e == ENOENT || e == ECONNREFUSED || e == ENOTDIR || e == ENOTSOCK)
      *error = ERROR_FILE_NOT_FOUND;
    else if (e == EACCES || e == EPERM)
      *error = ERROR_ACCESS_DENIED;
    return UniqueFd();
  }
  if (!peerIsTrusted(fd.get())) {
    *error = ERROR_ACCESS_DENIED;
    return UniqueFd();
  }
  *error = ERROR_SUCCESS;
  return fd;
}

bool peerIsTrusted(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // The kernel supplies these ids, not the peer. A failed query counts as a refusal.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == trustedPeerUid();
}

uid_t trustedPeerUid() {
  const long long test = testPeerUid.load();
  return test >= 0 ? static_cast<uid_t>(test) : ::geteuid();
}

void setTrustedPeerUidForTesting(uid_t uid) { testPeerUid.store(uid); }
void resetTrustedPeerUidForTesting() { testPeerUid.store(-1); }

}  // namespace camdriver
