#pragma once
// Whether a process still runs, told by a name that a reused pid cannot take over: the pid with the
// process's start time. For claims that one process leaves in memory shared with others and that
// must end with it.
#include <cstdint>

namespace winsys {

// The pid in the low half, the low 32 bits of the start time (clock ticks after boot) in the high
// half; never 0.
using ProcessIdentity = std::uint64_t;

// The calling process's identity (taken anew in a forked child).
ProcessIdentity currentProcessIdentity();

// The identity of the process that runs with this pid now; 0 when there is none or it cannot be
// looked at.
ProcessIdentity processIdentityOf(std::uint32_t pid);

// False once the process has ended (also while it waits, a zombie, to be reaped) or its pid belongs
// to another process. A process that cannot be looked at counts as running.
bool processAlive(ProcessIdentity identity);

// True while the process is held by a signal or a debugger (SIGSTOP, SIGTSTP, a trace stop): it
// answers nothing until it goes on. False for a running, ended or unknown process.
bool processStopped(std::uint32_t pid);

}  // namespace winsys
