#pragma once
// What tests read off a decoded picture of the simulated camera to tell what its optics did.
#include <cstddef>
#include <cstdint>

namespace camsim {

struct PictureMeasures {
  int markWidth = 0;      // the run of the round red mark's pixels through the picture's centre
  double brightness = 0;  // the mean of all channels, 0 to 255
  double edges = 0;       // the mean step between neighbouring 4 x 4 blocks along the rows: the
                          // sensor's grain averages out in a block, edges stay unless blurred
};

// rgb: 3 bytes per pixel, stride bytes per row.
PictureMeasures measurePicture(const std::uint8_t* rgb, int width, int height, std::size_t stride);

}  // namespace camsim
