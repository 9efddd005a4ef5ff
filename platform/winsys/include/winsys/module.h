#pragma once
// Module file names. A module handle is any address inside the module (the program or a shared
// library); null stands for the program.
#include "winsys/errors.h"
#include "winsys/types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// Copies the module's absolute file path and returns its length. A buffer too small gets the cut
// path with its terminator, the return value is size and the last error ERROR_INSUFFICIENT_BUFFER.
// An address in no module: 0, ERROR_MOD_NOT_FOUND.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace winsys {
// The handle of the module that holds address.
inline HMODULE moduleOf(const void* address) { return static_cast<HMODULE>(const_cast<void*>(address)); }
}  // namespace winsys
