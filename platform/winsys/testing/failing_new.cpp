#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long countdown = -1;
thread_local bool reached = false;

void* allocate(std::size_t size) {
  if (countdown >= 0 && countdown-- == 0) {
    reached = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace failingnew {

void failAllocation(long n) {
  countdown = n;
  reached = false;
}

bool failed() { return reached; }

}  // namespace failingnew

// Every form of the global operator new and its matching delete goes through malloc and free, so the
// sanitizers see matching pairs. The aligned forms stay the runtime's own.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
