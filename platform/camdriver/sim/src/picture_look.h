#pragma once
// Puts the optics' look on a rendered picture: the document scaled about the centre (the desk around
// it where it shrinks), blurred, and brightened or darkened.
#include <cstdint>
#include <vector>

#include "camsim/frames.h"

namespace camsim {

// rgb: 3 bytes per pixel, rows without padding. The identity look leaves it as it is.
void applyLook(std::vector<std::uint8_t>& rgb, int width, int height, const PictureLook& look);

}  // namespace camsim
