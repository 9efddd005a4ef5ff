#pragma once
// Named mutexes and events.
//
// A named mutex is a robust, recursive, process-shared pthread mutex in a file of the runtime
// folder: recursive per thread, a timed wait, and WAIT_ABANDONED to the next waiter when its owner
// died or its owning thread ended (that waiter then owns it). Unnamed mutexes live in the process
// only. Like sections, a named mutex lives while any handle to it is open; a name may carry the
// prefix "Global\" or "Local\". Waits run on the real monotonic clock.
#include "winsys/types.h"

constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003u;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002u;

// Creates or opens; an existing one sets the last error to ERROR_ALREADY_EXISTS.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// Opens an existing one; ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// Fails with ERROR_NOT_OWNER when the calling thread does not hold it.
BOOL ReleaseMutex(HANDLE mutex);

// Events are process-local (the system names none across processes): the name is ignored.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits for any (waitAll false) of up to 64 handles: WAIT_OBJECT_0 + index of the first signalled
// one (WAIT_ABANDONED_0 + index for an abandoned mutex), WAIT_TIMEOUT or WAIT_FAILED. Waiting for all
// of several handles is refused with ERROR_NOT_SUPPORTED.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs);
