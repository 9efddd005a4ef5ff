#pragma once
// The library's lock: re-entrant for its owning thread; every lock needs its unlock.
#include <mutex>

namespace wox {

class LockableObject {
public:
  LockableObject() = default;
  // A copy gets a lock of its own; assignment leaves each object with its own lock.
  LockableObject(const LockableObject&) {}
  LockableObject& operator=(const LockableObject&) { return *this; }
  virtual ~LockableObject() = default;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

private:
  std::recursive_mutex mutex_;
};

// Holds an object's lock for a scope; a null object is not locked.
class ScopedLock {
public:
  explicit ScopedLock(LockableObject* object) : object_(object) {
    if (object_) object_->lock();
  }
  ~ScopedLock() {
    if (object_) object_->unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

private:
  LockableObject* object_;
};

}  // namespace wox
