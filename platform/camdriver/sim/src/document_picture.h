#pragma once
// What the simulated camera looks at: a printed page on a desk (a heading, lines of text, a drawing),
// held by a round red magnet at the picture's centre, and a stopwatch lying on the page whose digits
// and hand move with every frame.
#include <cstdint>
#include <vector>

namespace camsim {

// RGB, 3 bytes per pixel, rows without padding. The space above the page (the top eighth) stays desk.
std::vector<std::uint8_t> renderDocument(int width, int height, std::uint32_t frame);

// The radius of the magnet at the centre, a mark of known size to tell the zoom by.
int markRadius(int width, int height);

// The desk's colour (RGB), also what lies around the page beyond the picture's edges.
const std::uint8_t* deskColour();

}  // namespace camsim
