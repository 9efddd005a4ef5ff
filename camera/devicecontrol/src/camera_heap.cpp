#include "camera_heap.h"

#include <new>
#include <stdexcept>

#include "picture_tokens.h"

CameraHeap::~CameraHeap() { pictures::withdrawAll(this); }

BYTE* CameraHeap::Alloc(std::size_t size) {
  // calloc leaves large fresh mappings untouched instead of clearing them page by page.
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (!block) throw std::bad_alloc();
  std::unique_ptr<void, FreeDeleter> owner(block);
  std::lock_guard<std::mutex> lock(mutex_);
  blocks_.emplace(block, std::move(owner));
  return static_cast<BYTE*>(block);
}

void CameraHeap::Free(void* block) {
  if (!block) return;
  std::unique_ptr<void, FreeDeleter> owner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) throw std::invalid_argument("block is not on this heap");
    owner = std::move(found->second);
    blocks_.erase(found);
  }
}

std::size_t CameraHeap::BlockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_.size();
}
