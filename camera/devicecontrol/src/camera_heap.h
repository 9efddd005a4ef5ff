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
  // Moves a block of this heap to a new size and returns its new address; the contents up to the
  // smaller size stay, bytes added are not cleared. Throws std::bad_alloc (the block stays as it
  // was) or std::invalid_argument for an address of no block of this heap.
  BYTE* Resize(void* block, std::size_t size);
  // Frees a block of this heap (nothing for null); throws std::invalid_argument for any other address.
  void Free(void* block);
  std::size_t BlockCount() const;
  // The most bytes the heap's blocks have held at one time.
  std::size_t PeakBytes() const;

private:
  struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
  };
  struct Block {
    std::unique_ptr<void, FreeDeleter> owner;
    std::size_t size;
  };
  void Count(std::size_t removed, std::size_t added);

  mutable std::mutex mutex_;
  std::unordered_map<void*, Block> blocks_;
  std::size_t heldBytes_ = 0;
  std::size_t peakBytes_ = 0;
};
