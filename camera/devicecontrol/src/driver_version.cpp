#include "driver_version.h"

#include <cstdlib>

namespace {
// Kept as texts, as the version resource of the library shows them.
const char kMajor[] = "2";
const char kMinor[] = "00";
const char kBuild[] = "201";
}  // namespace

DriverVersionData libraryDriverVersion() {
  return DriverVersionData{static_cast<LONG>(std::atoi(kMajor)), static_cast<LONG>(std::atoi(kMinor)),
                           static_cast<LONG>(std::atoi(kBuild))};
}
