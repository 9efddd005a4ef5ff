#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>

#include "named_object_file.h"
#include "posix_error.h"
#include "winsys/clock.h"
#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"

namespace winsys {
namespace {

// What a mutex file holds. The magic tells a mutex file from anything else of that name.
struct MutexRecord {
  std::uint32_t magic;
  std::uint32_t size;
  pthread_mutex_t mutex;
};
constexpr std::uint32_t mutexMagic = 0x5854554d;  // "MUTX"

bool initialise(MutexRecord& record, bool shared) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
            pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
            pthread_mutexattr_setpshared(&attributes, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE) == 0 &&
            pthread_mutex_init(&record.mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  record.magic = mutexMagic;
  record.size = sizeof(MutexRecord);
  return ok;
}

// The mutex memory of this process: one mapping per named mutex, shared by all its handles here.
//
// A robust mutex stays on its owner thread's robust list, which the kernel walks when the thread
// ends. So the memory is only unmapped when no thread of this process holds the mutex; otherwise it
// is left mapped (a small, deliberate leak that keeps the kernel from writing into reused memory).
class MutexMemory {
public:
  // `acquisitions`: 1 when the creating thread already owns the new mutex.
  MutexMemory(std::unique_ptr<detail::NamedObjectFile> file, MutexRecord* record, long acquisitions)
      : file_(std::move(file)), record_(record), acquisitions_(acquisitions) {}
  MutexMemory(const MutexMemory&) = delete;
  MutexMemory& operator=(const MutexMemory&) = delete;
  ~MutexMemory() {
    if (acquisitions_.load() == 0) munmap(record_, sizeof(MutexRecord));
  }

  DWORD wait(DWORD timeoutMs) {
    int result;
    if (timeoutMs == 0) {
      result = pthread_mutex_trylock(&record_->mutex);
    } else if (timeoutMs == INFINITE) {
      result = pthread_mutex_lock(&record_->mutex);
    } else if (&clock() != &systemClock()) {
      result = waitOnReplacedClock(timeoutMs);
    } else {
      result = lockWithin(timeoutMs);
    }
    switch (result) {
      case 0:
        ++acquisitions_;
        return WAIT_OBJECT_0;
      case EOWNERDEAD:
        // The owner died holding it: this thread now owns it, the waiter is told.
        pthread_mutex_consistent(&record_->mutex);
        ++acquisitions_;
        return WAIT_ABANDONED;
      case EBUSY:
      case ETIMEDOUT:
        return WAIT_TIMEOUT;
      default:
        SetLastError(detail::errorFromErrno(result));
        return WAIT_FAILED;
    }
  }

  bool release() {
    const int result = pthread_mutex_unlock(&record_->mutex);
    if (result != 0) {
      SetLastError(result == EPERM ? ERROR_NOT_OWNER : detail::errorFromErrno(result));
      return false;
    }
    --acquisitions_;
    return true;
  }

private:
  int lockWithin(DWORD ms) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_nsec -= 1000000000L;
      deadline.tv_sec += 1;
    }
    return pthread_mutex_clocklock(&record_->mutex, CLOCK_MONOTONIC, &deadline);
  }

  // A test's clock decides how the time-out passes. It passes in steps; before each the mutex is
  // waited for a moment in real time, long enough for a holder that is about to let it go.
  int waitOnReplacedClock(DWORD timeoutMs) {
    constexpr std::uint64_t kStepMs = 250;
    constexpr DWORD kRealMomentMs = 5;
    for (std::uint64_t waited = 0;; waited += kStepMs) {
      const int result = lockWithin(kRealMomentMs);
      if (result != ETIMEDOUT || waited >= timeoutMs) return result;
      clock().sleepMs(static_cast<DWORD>(std::min(kStepMs, timeoutMs - waited)));
    }
  }

  std::unique_ptr<detail::NamedObjectFile> file_;  // null for an unnamed mutex
  MutexRecord* record_;
  std::atomic<long> acquisitions_;
};

class MutexObject : public KernelObject {
public:
  explicit MutexObject(std::shared_ptr<MutexMemory> memory) : memory_(std::move(memory)) {}
  DWORD wait(DWORD timeoutMs) override { return memory_->wait(timeoutMs); }
  bool release() { return memory_->release(); }

private:
  std::shared_ptr<MutexMemory> memory_;
};

// Named mutexes already open in this process, by file path.
struct OpenMutexes {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<MutexMemory>> byPath;
};

OpenMutexes& openMutexes() {
  static OpenMutexes* instance = new OpenMutexes;  // outlives static destructors that close handles
  return *instance;
}

MutexRecord* mapRecord(int fd) {
  void* address = mmap(nullptr, sizeof(MutexRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return address == MAP_FAILED ? nullptr : static_cast<MutexRecord*>(address);
}

HANDLE fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

HANDLE createUnnamed(bool initialOwner) {
  void* address = mmap(nullptr, sizeof(MutexRecord), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
  auto* record = static_cast<MutexRecord*>(address);
  if (!initialise(*record, false)) {
    munmap(address, sizeof(MutexRecord));
    return fail(ERROR_GEN_FAILURE);
  }
  auto memory = std::make_shared<MutexMemory>(nullptr, record, 0);
  if (initialOwner) memory->wait(0);
  SetLastError(ERROR_SUCCESS);
  return insertHandle(std::make_shared<MutexObject>(std::move(memory)));
}

// Creates (create set) or opens the named mutex; the caller's thread owns a new one when
// initialOwner is set.
HANDLE openNamed(const std::string& name, bool create, bool initialOwner) {
  const std::string path = detail::objectPath(detail::kMutexKind, name);
  if (path.empty()) return fail(ERROR_ACCESS_DENIED);
  OpenMutexes& open = openMutexes();
  std::lock_guard<std::mutex> lock(open.mutex);
  if (auto found = open.byPath.find(path); found != open.byPath.end()) {
    if (auto memory = found->second.lock()) {
      SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
      return insertHandle(std::make_shared<MutexObject>(std::move(memory)));
    }
  }

  MutexRecord* record = nullptr;
  auto result = detail::NamedObjectFile::acquire(detail::kMutexKind, path, create, [&](int fd, bool created) {
    // A new file is sized and set up before any other process can open it (they wait for the folder
    // lock), so nobody ever sees a half-initialised mutex.
    if (created && ftruncate(fd, sizeof(MutexRecord)) != 0) return detail::errorFromErrno(errno);
    if (lseek(fd, 0, SEEK_END) < static_cast<off_t>(sizeof(MutexRecord))) return ERROR_INVALID_HANDLE;
    record = mapRecord(fd);
    if (!record) return detail::errorFromErrno(errno);
    const bool usable = created ? initialise(*record, true)
                                : record->magic == mutexMagic && record->size == sizeof(MutexRecord);
    if (!usable) {
      munmap(record, sizeof(MutexRecord));
      record = nullptr;
      return created ? ERROR_GEN_FAILURE : ERROR_INVALID_HANDLE;
    }
    if (created && initialOwner) pthread_mutex_lock(&record->mutex);
    return ERROR_SUCCESS;
  });
  if (!result.file) {
    if (record) munmap(record, sizeof(MutexRecord));
    return fail(result.error);
  }
  auto memory =
      std::make_shared<MutexMemory>(std::move(result.file), record, result.created && initialOwner ? 1 : 0);
  for (auto it = open.byPath.begin(); it != open.byPath.end();)
    it = it->second.expired() ? open.byPath.erase(it) : std::next(it);
  open.byPath[path] = memory;
  SetLastError(result.created ? ERROR_SUCCESS : create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return insertHandle(std::make_shared<MutexObject>(std::move(memory)));
}

}  // namespace
}  // namespace winsys

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  if (!name || !*name) return winsys::createUnnamed(initialOwner != FALSE);
  return winsys::openNamed(name, true, initialOwner != FALSE);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) return winsys::fail(ERROR_INVALID_PARAMETER);
  return winsys::openNamed(name, false, false);
}

BOOL ReleaseMutex(HANDLE mutex) {
  const auto object = winsys::lookupHandleAs<winsys::MutexObject>(mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return object->release() ? TRUE : FALSE;
}
