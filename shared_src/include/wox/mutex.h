#pragma once
// A named mutex with a timed lock. One object is used by one thread; two objects of one name in one
// thread both lock (the system counts the thread's acquisitions), and each must be unlocked.
#include <string>

#include "winsys/types.h"

namespace wox {

class Mutex {
public:
  // create(name); not locked.
  explicit Mutex(const std::string& name);
  // create(name), then lock(timeoutMs); when the lock throws, the mutex is closed again.
  Mutex(const std::string& name, unsigned timeoutMs);
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  // close(), swallowing a failure: a mutex object never outlives its handle.
  ~Mutex();

  // Creates the mutex or opens the existing one; it replaces a mutex this object had. Throws
  // FatalException on failure.
  void create(const std::string& name);
  // Nothing when this object holds the lock already. A time-out throws CodeRetryException
  // "Mutex timeout"; a mutex left by an owner that died is released again and reported with
  // FatalException; any other failure throws FatalException.
  void lock(unsigned timeoutMs);
  // Nothing when not locked. A failure throws FatalException and leaves the object locked.
  void unlock();
  // unlock(), then closes the handle; CloseHandle's result.
  BOOL close();

  bool locked() const { return locked_; }

private:
  HANDLE handle_;
  bool locked_;
};

}  // namespace wox
