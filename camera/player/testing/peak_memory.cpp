#include "peak_memory.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace frametest {
namespace {

// A "Vm..." line of /proc/self/status, in bytes.
std::size_t statusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
  throw std::runtime_error("no " + field + " in /proc/self/status");
}

}  // namespace

PeakMemory::PeakMemory() {
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";  // sets the high-water mark (VmHWM) back to the resident size
  reset.close();
  if (!reset) throw std::runtime_error("the high-water mark cannot be reset");
  start_ = statusBytes("VmRSS");
}

std::size_t PeakMemory::rise() const {
  const std::size_t peak = statusBytes("VmHWM");
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace frametest
