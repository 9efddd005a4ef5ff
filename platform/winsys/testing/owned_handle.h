#pragma once
// Closes a kernel-object handle when a test leaves its scope, also on a failed assertion.
#include <memory>

#include "winsys/handles.h"

namespace testenv {

struct HandleCloser {
  void operator()(void* handle) const {
    if (handle) CloseHandle(handle);
  }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace testenv
