// The test hook that makes chosen registry calls fail.
#include <atomic>
#include <map>
#include <mutex>
#include <string_view>

#include "registry_ops.h"

namespace winsys {
namespace {

struct Armed {
  LONG error;
  int remaining;
};

struct Faults {
  std::mutex mutex;
  std::map<std::string, Armed, std::less<>> byOperation;  // "*" matches every operation; found without copying the name
  std::atomic<bool> any{false};              // spares ordinary calls the lock
};

Faults& faults() {
  static Faults* instance = new Faults;  // registry calls from static destructors still find it
  return *instance;
}

}  // namespace

void injectRegistryFailure(const std::string& operation, LONG error, int count) {
  Faults& f = faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (count > 0)
    f.byOperation[operation] = Armed{error, count};
  else
    f.byOperation.erase(operation);
  f.any = !f.byOperation.empty();
}

namespace reg {

LONG injectedFailure(const char* operation) {
  Faults& f = faults();
  if (!f.any) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(f.mutex);
  for (const char* name : {operation, "*"}) {
    auto armed = f.byOperation.find(std::string_view(name));
    if (armed == f.byOperation.end()) continue;
    const LONG error = armed->second.error;
    if (--armed->second.remaining == 0) f.byOperation.erase(armed);
    f.any = !f.byOperation.empty();
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace reg
}  // namespace winsys
