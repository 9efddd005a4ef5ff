#pragma once
// The camera's lens and iris as the picture shows them: while a zoom runs the document grows or shrinks
// step by step, while the iris opens or closes it brightens or darkens step by step, both within the
// lens's limits; an auto focus blurs it while the lens hunts and then leaves it sharp again.
#include <cstdint>

#include "camsim/frames.h"

namespace camsim {

class Optics {
public:
  // The camera commands' arguments: zoom 0 stop, 1 tele, 2 wide; iris 2 open, 3 close, 4 stop,
  // 5 normal. Other arguments stop the movement.
  void zoom(std::uint32_t argument, std::uint64_t nowMs);
  void iris(std::uint32_t argument, std::uint64_t nowMs);
  void autoFocus(std::uint64_t nowMs);

  PictureLook lookAt(std::uint64_t nowMs) const;

private:
  // A position in steps that moves one step per interval in a direction while a command runs.
  struct Drive {
    int base = 0;
    int direction = 0;
    std::uint64_t sinceMs = 0;
    int at(std::uint64_t nowMs, int lowest, int highest) const;
  };

  Drive zoom_;
  Drive iris_;
  bool focusing_ = false;
  std::uint64_t focusSinceMs_ = 0;
};

}  // namespace camsim
