#pragma once
// The objects behind the handles of a multi-object wait.
#include <memory>
#include <vector>

#include "winsys/handles.h"

namespace winsys::detail {

// Looks up handles[0..count) into objects. Waiting for all of several objects is not supported. On
// failure returns false with the last error set (ERROR_NOT_SUPPORTED or ERROR_INVALID_HANDLE).
bool lookupWaitObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                       std::vector<std::shared_ptr<KernelObject>>& objects);

}  // namespace winsys::detail
