#pragma once
// A named section backed by the paging file and mapped whole into the process.
#include <string>

#include "winsys/types.h"

namespace wox {

class SharedMemory {
public:
  SharedMemory();
  // create(name, size).
  SharedMemory(const std::string& name, unsigned size);
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  // Creates the section, or opens it when it exists (it keeps its creator's size then), and maps it
  // whole. Throws FatalException when the section cannot be created or opened (also when an existing
  // one is smaller than `size`) or cannot be mapped; nothing stays open then.
  void* create(const std::string& name, unsigned size);
  // Unmaps and closes; CloseHandle's result, 0 when nothing was open. The name stays.
  BOOL close();

  void* view() const { return view_; }
  // The size asked for at the last successful create (0 when closed).
  unsigned size() const { return size_; }
  const std::string& name() const { return name_; }

private:
  HANDLE mapping_;
  void* view_;
  unsigned size_;
  std::string name_;
};

}  // namespace wox
