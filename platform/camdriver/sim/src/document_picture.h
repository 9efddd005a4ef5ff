#pragma once
// What the simulated camera looks at: a printed page on a desk (a heading, lines of text, a drawing)
// and a stopwatch lying on the page whose digits and hand move with every frame.
#include <cstdint>
#include <vector>

namespace camsim {

// RGB, 3 bytes per pixel, rows without padding. The space above the page (the top eighth) stays desk.
std::vector<std::uint8_t> renderDocument(int width, int height, std::uint32_t frame);

}  // namespace camsim
