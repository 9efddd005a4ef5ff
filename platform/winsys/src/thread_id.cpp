/*
 * Asks the kernel for the calling thread's id each time.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include "winsys/thread.h"

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
