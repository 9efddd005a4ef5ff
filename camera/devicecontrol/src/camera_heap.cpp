/*
 * Keeps a map from block address to owner and size, so that an address can be checked before it is
 * resized or freed. Count updates the byte totals with every change of the map, and one mutex
 * guards both.
 */
#include "camera_heap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "picture_tokens.h"

// This body runs before the members are destroyed, so the pictures are withdrawn while their
// blocks are still allocated.
CameraHeap::~CameraHeap() { pictures::withdrawAll(this); }

BYTE* CameraHeap::Alloc(std::size_t size) {
  // calloc leaves large fresh mappings untouched instead of clearing them page by page.
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (!block) throw std::bad_alloc();
  // Owned before the map insertion, so the block is freed if that throws.
  std::unique_ptr<void, FreeDeleter> owner(block);
  std::lock_guard<std::mutex> lock(mutex_);
  blocks_.emplace(block, Block{std::move(owner), size});
  Count(0, size);
  return static_cast<BYTE*>(block);
}

BYTE* CameraHeap::Resize(void* block, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = blocks_.find(block);
  if (found == blocks_.end()) throw std::invalid_argument("block is not on this heap");
  void* moved = std::realloc(block, size == 0 ? 1 : size);
  if (!moved) throw std::bad_alloc();
  // Re-keying the extracted entry allocates nothing, so the moved block cannot be lost on the way.
  auto entry = blocks_.extract(found);
  // realloc has already given up the old address; release keeps reset from freeing it a second
  // time.
  entry.mapped().owner.release();
  entry.mapped().owner.reset(moved);
  entry.key() = moved;
  Count(entry.mapped().size, size);
  entry.mapped().size = size;
  blocks_.insert(std::move(entry));
  return static_cast<BYTE*>(moved);
}

void CameraHeap::Free(void* block) {
  if (!block) return;
  // Declared outside the locked scope, so the memory is freed after the mutex is released.
  std::unique_ptr<void, FreeDeleter> owner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) throw std::invalid_argument("block is not on this heap");
    owner = std::move(found->second.owner);
    Count(found->second.size, 0);
    blocks_.erase(found);
  }
}

std::size_t CameraHeap::BlockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_.size();
}

std::size_t CameraHeap::PeakBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peakBytes_;
}

// Call with mutex_ held. With 300 bytes held, resizing a block from 100 to 40 gives 240, and the
// peak stays.
void CameraHeap::Count(std::size_t removed, std::size_t added) {
  heldBytes_ = heldBytes_ - removed + added;
  peakBytes_ = std::max(peakBytes_, heldBytes_);
}
