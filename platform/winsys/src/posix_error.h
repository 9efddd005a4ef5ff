#pragma once
// Translation of errno values into the Windows error numbers that the stand-in reports.
#include "winsys/types.h"

namespace winsys::detail {

DWORD errorFromErrno(int error);

}  // namespace winsys::detail
