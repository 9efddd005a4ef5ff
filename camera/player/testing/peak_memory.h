#pragma once
// How much the process's resident memory rose at its highest since a point: tells whether a call
// allocated (and wrote) a picture, whichever allocator it used.
#include <cstddef>

namespace frametest {

class PeakMemory {
public:
  // Starts the count: the kernel's high-water mark of this process is set back to what it holds now.
  PeakMemory();
  // The high-water mark's rise since construction, in bytes.
  std::size_t rise() const;

private:
  std::size_t start_;
};

}  // namespace frametest
