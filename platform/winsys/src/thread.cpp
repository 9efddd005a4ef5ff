/*
 * Runs each new thread on a detached pthread and keeps what its handle reports in one shared state
 * object. The handle's object and the running thread each hold a reference, so the state outlives
 * whichever goes first. CreateThread launches threadMain and waits until the thread has published
 * its id; threadMain then waits for a zero suspend count, runs the routine and completes the state
 * with its result. The functions taking a handle reach the same state through threadState, which
 * sets the error for a handle that is not a thread.
 */
#include "winsys/thread.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "completion.h"
#include "winsys/errors.h"
#include "winsys/handles.h"

namespace winsys {
namespace {

struct ThreadState {
  LPTHREAD_START_ROUTINE routine = nullptr;
  LPVOID parameter = nullptr;

  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;  // the thread runs and its id is known
  DWORD id = 0;
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;

  detail::Completion finished;
};

class ThreadObject : public detail::CompletionObject {
public:
  // The base is initialised before the member, so the parameter still holds its pointer when
  // state->finished is read.
  explicit ThreadObject(std::shared_ptr<ThreadState> state) : CompletionObject(state->finished), state(std::move(state)) {}

  const std::shared_ptr<ThreadState> state;
};

void* threadMain(void* argument) {
  // The creator handed over one reference; it lives as long as this thread.
  std::unique_ptr<std::shared_ptr<ThreadState>> owner(static_cast<std::shared_ptr<ThreadState>*>(argument));
  const std::shared_ptr<ThreadState> state = *owner;
  // Only the heap cell goes here; the local copy keeps the state alive while the routine runs.
  owner.reset();
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->id = GetCurrentThreadId();
    state->started = true;
    // Announced before the suspend wait, so CreateThread gets the id and returns even when the
    // thread starts suspended.
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->suspendCount == 0; });
  }
  // Runs without the mutex, so resume, priority and id calls do not block for as long as the
  // routine takes.
  state->finished.complete(state->routine(state->parameter));
  return nullptr;
}

std::shared_ptr<ThreadState> threadState(HANDLE handle) {
  std::shared_ptr<ThreadObject> object = lookupHandleAs<ThreadObject>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object->state;
}

bool validPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Starts a detached thread running threadMain; false when the system refuses.
bool launch(const std::shared_ptr<ThreadState>& state, SIZE_T stackSize) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // Raised to the system minimum, below which the call would reject the size; zero keeps the
  // default size.
  if (stackSize > 0) pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN));
  auto* reference = new std::shared_ptr<ThreadState>(state);
  pthread_t thread;
  const int result = pthread_create(&thread, &attributes, threadMain, reference);
  pthread_attr_destroy(&attributes);
  // On success threadMain owns the reference and frees it; only a failed start leaves it here.
  if (result != 0) delete reference;
  return result == 0;
}

}  // namespace
}  // namespace winsys

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  using winsys::ThreadState;
  if (!routine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>();
  state->routine = routine;
  state->parameter = parameter;
  // No lock is needed yet: the thread that shares this state has not been launched.
  state->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
  if (!winsys::launch(state, stackSize)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD id;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    // The id is known only once the new thread has asked for it itself, hence the wait.
    state->changed.wait(lock, [&] { return state->started; });
    id = state->id;
  }
  if (threadId) *threadId = id;
  return winsys::insertHandle(std::make_shared<winsys::ThreadObject>(state));
}

DWORD ResumeThread(HANDLE thread) {
  auto state = winsys::threadState(thread);
  if (!state) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(state->mutex);
  const DWORD previous = state->suspendCount;
  // Testing for zero first keeps the unsigned count from wrapping. A thread created suspended goes
  // from 1 to 0 and is released, with 1 returned; a further call returns 0 and changes nothing.
  if (previous > 0 && --state->suspendCount == 0) state->changed.notify_all();
  return previous;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto state = winsys::threadState(thread);
  if (!state) return FALSE;
  if (!winsys::validPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(state->mutex);
  state->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto state = winsys::threadState(thread);
  if (!state) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->priority;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto state = winsys::threadState(thread);
  if (!state) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A thread that has not finished, suspended or running, reports STILL_ACTIVE, and the call still
  // succeeds.
  if (!state->finished.completed(exitCode)) *exitCode = STILL_ACTIVE;
  return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
  auto state = winsys::threadState(thread);
  if (!state) return 0;
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->id;
}
