#pragma once
// Writes text as ink for tests: Latin text in the hand of the handwriting generator (a little varied,
// always the same for the same text), Japanese as the glyph table's strokes; lines ('\n') below each
// other. size is the height of a character (of a capital in Latin).
#include <string>

#include "ink_geometry.h"

namespace ink::testing {

// Characters that cannot be written are left out (Latin) or left as gaps (Japanese).
Strokes writeText(const std::u16string& text, unsigned lcid, double size = 100, Point origin = {20, 20});

}  // namespace ink::testing
