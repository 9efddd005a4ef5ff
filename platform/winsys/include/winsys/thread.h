#pragma once
// Threads. A thread handle is waitable (signalled when the thread routine has returned) and keeps
// the exit code after the thread ended. The priority is checked, kept and reported, but not given
// to the scheduler: raising it needs rights that a user process does not have.
#include "winsys/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr DWORD CREATE_SUSPENDED = 0x00000004u;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// stackSize 0 takes the default. With CREATE_SUSPENDED the routine starts at the ResumeThread that
// brings the suspend count to 0. The thread id is known when the call returns.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// The previous suspend count, (DWORD)-1 for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
// One of the THREAD_PRIORITY_* values; anything else fails with ERROR_INVALID_PARAMETER.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the routine's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetThreadId(HANDLE thread);
// The kernel's id of the calling thread; unique among the live threads of all processes. (Also
// declared with the windows, whose queues belong to threads.)
DWORD GetCurrentThreadId();
