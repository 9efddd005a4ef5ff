#pragma once
// Tells which glyphs of a table one written character resembles: both are scaled into a unit box
// (keeping their proportions), every stroke is resampled to the same number of points along its length,
// and the mean distance between corresponding points measures the difference. Stroke order and
// direction do not matter; the number of strokes must agree.
#include <string>
#include <vector>

#include "glyph_tables.h"
#include "ink_geometry.h"

namespace ink {

struct Candidate {
  std::u16string text;
  double distance = 0;  // 0: the same shape; in units of the character's larger side
};

// The glyphs with as many strokes as the character, closest first (ties keep the table's order).
std::vector<Candidate> matchCharacter(const Strokes& character, const GlyphTable& table);

}  // namespace ink
