/*
 * Owns a named memory section backed by the paging file, together with its mapped view. Creating
 * closes what was held before, and the members are set only once both steps succeed, so after an
 * exception the object is empty.
 */
#include "wox/shared_memory.h"

#include <string>

#include "winsys/errors.h"
#include "winsys/handles.h"
#include "winsys/section.h"
#include "wox/exception.h"

namespace wox {

SharedMemory::SharedMemory() : mapping_(nullptr), view_(nullptr), size_(0) {}

// Delegating first makes the object complete, so its destructor still runs if create throws.
SharedMemory::SharedMemory(const std::string& name, unsigned size) : SharedMemory() { create(name, size); }

SharedMemory::~SharedMemory() { close(); }

void* SharedMemory::create(const std::string& name, unsigned size) {
  close();
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
  if (!mapping) {
    throw FatalException(WOX_LOCATED("CreateFileMapping failure:" + std::to_string(GetLastError()) +
                                     ", name = " + name + ", size = " + std::to_string(size)));
  }
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    // Saved first, as CloseHandle may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    throw FatalException(WOX_LOCATED("MapViewOfFile failure:" + std::to_string(error)));
  }
  mapping_ = mapping;
  view_ = view;
  size_ = size;
  name_ = name;
  return view_;
}

// Returns the result of CloseHandle, or 0 if nothing was open, so repeated calls do no harm.
BOOL SharedMemory::close() {
  BOOL result = 0;
  if (view_) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  if (mapping_) {
    result = CloseHandle(mapping_);
    mapping_ = nullptr;
  }
  size_ = 0;
  return result;
}

}  // namespace wox
