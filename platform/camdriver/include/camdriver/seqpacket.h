#pragma once
// SOCK_SEQPACKET Unix sockets between device files and devices, owned by UniqueFd, with the peer check.
#include <sys/types.h>

#include <string>

#include "winsys/types.h"
#include "winsys/unique_fd.h"

namespace camdriver {

using winsys::UniqueFd;

// Binds and listens at path (an existing file there is replaced). Invalid on failure (errno set).
UniqueFd listenSeqPacket(const std::string& path);

// Connects to the socket at path and checks that its owner process runs as the same user.
// On failure returns an invalid fd and sets *error: ERROR_FILE_NOT_FOUND (nothing listens there),
// ERROR_ACCESS_DENIED (foreign peer or no permission), ERROR_GEN_FAILURE (anything else).
UniqueFd connectSeqPacket(const std::string& path, DWORD* error);

// True when the process at the other end of a connected socket runs as the same user.
bool peerIsTrusted(int fd);

// The user id peers must have: the effective user id, unless a test replaced it.
uid_t trustedPeerUid();
void setTrustedPeerUidForTesting(uid_t uid);
void resetTrustedPeerUidForTesting();

}  // namespace camdriver
