/*
 * Changes an RGB buffer in place in up to three stages, zoom, blur and gain, and leaves out a
 * stage whose setting has no effect. The zoom picks nearest pixels into a second buffer, the blur
 * slides running sums along rows and columns, and the gain looks each byte up in a table.
 */
#include "picture_look.h"

#include <algorithm>
#include <cmath>

#include "document_picture.h"

namespace camsim {
namespace {

using Pixels = std::vector<std::uint8_t>;

void scaleAboutCentre(Pixels& rgb, int width, int height, double scale) {
  Pixels scaled(rgb.size());
  const double cx = width / 2.0, cy = height / 2.0;
  const std::uint8_t* desk = deskColour();
  for (int y = 0; y < height; ++y) {
    // Maps the centre of each target pixel back to its source. At width 640 and scale 2, x = 0
    // reads 320 - 319.5 / 2 = 160.25, so column 160; at scale 0.5 it reads -319, which is desk.
    const int sy = static_cast<int>(std::floor(cy + (y + 0.5 - cy) / scale));
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(std::floor(cx + (x + 0.5 - cx) / scale));
      const bool inside = sx >= 0 && sy >= 0 && sx < width && sy < height;
      const std::uint8_t* from = inside ? &rgb[(static_cast<std::size_t>(sy) * width + sx) * 3] : desk;
      std::copy(from, from + 3, &scaled[(static_cast<std::size_t>(y) * width + x) * 3]);
    }
  }
  rgb.swap(scaled);
}

// One pass of a box filter of 2 * radius + 1 taps along rows (step 3) or columns (step 3 * width),
// the edge pixels repeated beyond the edge.
void boxPass(Pixels& rgb, int lines, int length, std::size_t lineStep, std::size_t step, int radius) {
  // Holds the sums until the line is done, as writing results at once would spoil pixels the
  // sliding sum still has to subtract.
  std::vector<int> window(static_cast<std::size_t>(length));
  for (int line = 0; line < lines; ++line) {
    std::uint8_t* start = rgb.data() + line * lineStep;
    for (int c = 0; c < 3; ++c) {
      auto at = [&](int i) { return start[static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * step + c]; };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      for (int i = 0; i < length; ++i) {
        window[static_cast<std::size_t>(i)] = sum;
        // Moves the window on by one: the pixel entering is added and the one leaving taken off,
        // so the cost does not depend on the radius.
        sum += at(i + radius + 1) - at(i - radius);
      }
      for (int i = 0; i < length; ++i)
        start[static_cast<std::size_t>(i) * step + c] =
            static_cast<std::uint8_t>(window[static_cast<std::size_t>(i)] / (2 * radius + 1));
    }
  }
}

// Two box passes each way come close to the soft blur of a lens out of focus.
void blur(Pixels& rgb, int width, int height, int radius) {
  for (int pass = 0; pass < 2; ++pass) {
    boxPass(rgb, height, width, static_cast<std::size_t>(width) * 3, 3, radius);
    boxPass(rgb, width, height, 3, static_cast<std::size_t>(width) * 3, radius);
  }
}

void brighten(Pixels& rgb, double gain) {
  std::uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(std::clamp(std::lround(v * gain), 0L, 255L));
  for (std::uint8_t& v : rgb) v = table[v];
}

}  // namespace

void applyLook(Pixels& rgb, int width, int height, const PictureLook& look) {
  if (look.scale > 0 && look.scale != 1.0) scaleAboutCentre(rgb, width, height, look.scale);
  // A blur of 1/128 of the width is a radius of 5 at 640 pixels.
  const int radius = static_cast<int>(std::lround(look.blurOfWidth * width));
  if (radius > 0) blur(rgb, width, height, radius);
  if (look.gain >= 0 && look.gain != 1.0) brighten(rgb, look.gain);
}

}  // namespace camsim
