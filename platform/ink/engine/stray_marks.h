#pragma once
// Dots and ticks far from any writing are no part of it: a pen touched the board by accident, or marks
// were left elsewhere on the page. Near writing they are its dots, stops and quotes.
#include <vector>

#include "ink_layout.h"

namespace ink {

// The lines without their stray marks: lines of marks alone more than two letter heights above or
// below all writing, and marks standing as far to the side of everything else in their line. Ink that
// is all marks stays as it is.
std::vector<StrokeGroup> withoutStrayMarks(std::vector<StrokeGroup> lines, const std::vector<Box>& boxes);

}  // namespace ink
