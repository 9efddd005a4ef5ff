#pragma once
// Cheap answers to "which process and thread is this", also right after fork.
#include "winsys/types.h"

namespace winsys::detail {

// How many forks lie between this process and the one that loaded the library (0 there). State
// that records it notices when it was inherited by a forked child.
unsigned forkGeneration();

// The kernel's id of the calling thread, cached per thread.
DWORD currentThreadId();

}  // namespace winsys::detail
