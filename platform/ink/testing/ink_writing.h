#pragma once
// Writes text as ink for tests: every character as its glyph's strokes, scaled to size, side by side,
// lines ('\n') below each other.
#include <string>

#include "ink_geometry.h"

namespace ink::testing {

// Characters without a glyph in the language's table are left as gaps.
Strokes writeText(const std::u16string& text, unsigned lcid, double size = 100, Point origin = {20, 20});

}  // namespace ink::testing
