/*
 * Resolves wait handles in order into shared pointers, which keep the objects alive while the
 * caller holds them.
 */
#include "wait_objects.h"

#include "winsys/errors.h"

namespace winsys::detail {

bool lookupWaitObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                       std::vector<std::shared_ptr<KernelObject>>& objects) {
  // A single handle passes even with waitAll, since all of one is any of one.
  if (waitAll && count > 1) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  objects.clear();
  for (DWORD i = 0; i < count; ++i) {
    objects.push_back(lookupHandle(handles[i]));
    if (!objects.back()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
  }
  return true;
}

}  // namespace winsys::detail
