#pragma once
// A camera object's private heap: every block allocated on it is freed with the heap at the latest,
// so pictures a client never released vanish with their camera. Safe to use from any thread.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "winsys/types.h"

class CameraHeap {
public:
  CameraHeap() = default;
  ~CameraHeap();
  CameraHeap(const CameraHeap&) = delete;
  CameraHeap& operator=(const CameraHeap&) = delete;

  // A zero-filled block; throws std::bad_alloc when memory runs out.
  BYTE* Alloc(std::size_t size);
  // Frees a block of this heap (nothing for null); throws std::invalid_argument for any other address.
  void Free(void* block);
  std::size_t BlockCount() const;

private:
  struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
  };
  mutable std::mutex mutex_;
  std::unordered_map<void*, std::unique_ptr<void, FreeDeleter>> blocks_;
};
