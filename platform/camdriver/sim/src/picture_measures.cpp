/*
 * Reduces an RGB picture to three figures: the width of a red mark in the middle, the mean
 * brightness and the contrast between neighbouring blocks. measurePicture returns default measures
 * for a null or empty picture.
 */
#include "camsim/picture_measures.h"

#include <cmath>
#include <vector>

namespace camsim {
namespace {

// Grows a run of red pixels left and right from the centre of the middle row. The result is 0 when
// the centre itself is not red.
int markWidth(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  const std::uint8_t* row = rgb + static_cast<std::size_t>(height / 2) * stride;
  auto red = [row](int x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
    return p[0] > 100 && p[0] > p[1] + 50 && p[0] > p[2] + 50;
  };
  int left = width / 2, right = width / 2;
  if (!red(left)) return 0;
  while (left > 0 && red(left - 1)) --left;
  while (right < width - 1 && red(right + 1)) ++right;
  return right - left + 1;
}

double edges(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  const int columns = width / 4, rows = height / 4;
  // A difference needs two blocks side by side, so pictures under 8 wide or 4 high give 0.
  if (columns < 2 || rows < 1) return 0;
  std::vector<double> blocks(static_cast<std::size_t>(columns) * rows, 0);
  for (int y = 0; y < rows * 4; ++y)
    for (int x = 0; x < columns * 4; ++x) {
      const std::uint8_t* p = rgb + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
      // 16 pixels times 3 channels make 48, so each block ends up as its mean level. Averaging
      // also damps single-pixel grain, which would otherwise count as edges.
      blocks[static_cast<std::size_t>(y / 4) * columns + x / 4] += (p[0] + p[1] + p[2]) / 48.0;
    }
  double sum = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 1; x < columns; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * columns + x;
      sum += std::abs(blocks[at] - blocks[at - 1]);
    }
  return sum / (static_cast<double>(rows) * (columns - 1));
}

}  // namespace

PictureMeasures measurePicture(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  PictureMeasures m;
  if (!rgb || width <= 0 || height <= 0) return m;
  m.markWidth = markWidth(rgb, width, height, stride);
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (std::size_t x = 0; x < static_cast<std::size_t>(width) * 3; ++x) sum += rgb[static_cast<std::size_t>(y) * stride + x];
  m.brightness = sum / (static_cast<double>(width) * height * 3);
  m.edges = edges(rgb, width, height, stride);
  return m;
}

}  // namespace camsim
