#include <algorithm>
#include <chrono>
#include <vector>

#include "wait_objects.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace {

constexpr DWORD maximumWaitObjects = 64;
// How often objects that cannot wake a multi-object wait are looked at again.
constexpr std::chrono::milliseconds pollSlice{2};

// Registers one waker with every object for the length of a wait.
class WakerRegistration {
public:
  WakerRegistration(const std::vector<std::shared_ptr<winsys::KernelObject>>& objects, winsys::WaitWaker& waker)
      : objects_(objects), waker_(waker) {
    for (const auto& object : objects_) allWake_ = object->addWaker(&waker_) && allWake_;
  }
  ~WakerRegistration() {
    for (const auto& object : objects_) object->removeWaker(&waker_);
  }
  WakerRegistration(const WakerRegistration&) = delete;
  WakerRegistration& operator=(const WakerRegistration&) = delete;
  bool allWake() const { return allWake_; }

private:
  const std::vector<std::shared_ptr<winsys::KernelObject>>& objects_;
  winsys::WaitWaker& waker_;
  bool allWake_ = true;
};

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) {
  if (count == 0 || count > maximumWaitObjects || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<winsys::KernelObject>> objects;
  if (!winsys::detail::lookupWaitObjects(count, handles, waitAll, objects)) return WAIT_FAILED;

  using Clock = std::chrono::steady_clock;
  const auto deadline = timeoutMs == INFINITE ? Clock::time_point::max()
                                              : Clock::now() + std::chrono::milliseconds(timeoutMs);
  winsys::WaitWaker waker;
  WakerRegistration registration(objects, waker);
  for (;;) {
    // A wake that arrives while the objects are looked at is kept for the sleep below.
    waker.reset();
    for (DWORD i = 0; i < count; ++i) {
      const DWORD result = objects[i]->tryWait();
      if (result == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
      if (result == WAIT_ABANDONED) return WAIT_ABANDONED_0 + i;
      if (result == WAIT_FAILED) return WAIT_FAILED;
    }
    const auto now = Clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    waker.waitUntil(registration.allWake() ? deadline : std::min(deadline, now + pollSlice));
  }
}
