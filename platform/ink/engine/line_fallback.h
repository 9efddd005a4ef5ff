#pragma once
// Reads the lines of a page each on its own, side by side. A line that cannot be read as a whole (a scribble, a
// drawing among the writing) does not cost the others their reading: it is read without the groups
// that no character fits, and left empty when none fits.
#include <vector>

#include "ink_layout.h"
#include "latin_reader.h"

namespace ink {

// The readings of every line, top to bottom; nothing when not one group of the page can be read.
std::vector<std::vector<LineReading>> readLatinLines(const std::vector<Line>& lines, double slantPenalty, size_t limit);

}  // namespace ink
