/*
 * Caches each thread's kernel id and makes cached values recognizable as stale after a fork. A
 * handler run in the forked child raises a counter, and currentThreadId repeats its system call
 * when the counter differs from the one stored beside the id.
 */
#include "process_identity.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace winsys::detail {
namespace {

std::atomic<unsigned> generation{0};

const int registered = pthread_atfork(nullptr, nullptr, [] { generation.fetch_add(1); });

struct CachedThreadId {
  // Differs from the counter's initial 0, which forces a lookup on a thread's first call.
  unsigned generation = ~0u;
  DWORD id = 0;
};
thread_local CachedThreadId cachedThreadId;

}  // namespace

unsigned forkGeneration() {
  (void)registered;
  return generation.load(std::memory_order_relaxed);
}

DWORD currentThreadId() {
  const unsigned now = forkGeneration();
  if (cachedThreadId.generation != now) {
    cachedThreadId.id = static_cast<DWORD>(::syscall(SYS_gettid));
    cachedThreadId.generation = now;
  }
  return cachedThreadId.id;
}

}  // namespace winsys::detail
