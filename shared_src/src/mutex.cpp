#include "wox/mutex.h"

#include <cstdio>
#include <string>

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/sync.h"
#include "wox/exception.h"

namespace wox {
namespace {

std::string formatted(const char* format, DWORD error) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(error));
  return text;
}

}  // namespace

Mutex::Mutex(const std::string& name) : handle_(nullptr), locked_(false) { create(name); }

// When lock throws, the object is already constructed: its destructor closes the handle.
Mutex::Mutex(const std::string& name, unsigned timeoutMs) : Mutex(name) { lock(timeoutMs); }

Mutex::~Mutex() {
  if (!handle_) return;
  try {
    close();
  } catch (const Throwable&) {
    CloseHandle(handle_);  // the unlock failed; the handle goes all the same
  }
}

void Mutex::create(const std::string& name) {
  HANDLE handle = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!handle)
    throw FatalException(WOX_LOCATED(formatted("CreateMutex failure:%d, name = ", GetLastError()) + name));
  if (handle_) close();  // a second create replaces the first mutex
  handle_ = handle;
}

void Mutex::lock(unsigned timeoutMs) {
  if (locked_) return;
  switch (WaitForSingleObject(handle_, timeoutMs)) {
    case WAIT_OBJECT_0:
      locked_ = true;
      return;
    case WAIT_TIMEOUT:
      throw CodeRetryException("Mutex timeout");
    case WAIT_ABANDONED:
      // The wait made this thread the owner; nobody here knows it, so give the mutex back at once
      // rather than stall every other user.
      ReleaseMutex(handle_);
      throw FatalException(WOX_LOCATED("Never be thrown: Mutex abandoed"));
    default:
      throw FatalException(WOX_LOCATED(formatted("WaitForSingleObject failure:%d", GetLastError())));
  }
}

void Mutex::unlock() {
  if (!locked_) return;
  if (!ReleaseMutex(handle_))
    throw FatalException(WOX_LOCATED(formatted("ReleaseMutex failure:%d", GetLastError())));
  locked_ = false;
}

BOOL Mutex::close() {
  unlock();
  const BOOL result = CloseHandle(handle_);
  handle_ = nullptr;
  return result;
}

}  // namespace wox
