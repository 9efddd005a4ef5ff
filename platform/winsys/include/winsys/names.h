#pragma once
// The computer's and the user's names.
#include "winsys/errors.h"
#include "winsys/types.h"

// The host name. size: in, the buffer's characters; out, the length without the terminator, or,
// when the buffer is too small (ERROR_BUFFER_OVERFLOW), the size needed with it.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
// The login name of the effective user. size: in, the buffer's characters; out, the length with the
// terminator, also when the buffer is too small (ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
