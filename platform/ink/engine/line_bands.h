#pragma once
// Lines written close together touch: the descenders of one reach below the tops of the next one's
// capitals, and grouping strokes by their vertical extents makes one tall row of them. A line is dense
// across its width between its baseline and the tops of its small letters, and sparse above and below
// them, where only some letters reach; so a row is cut where its ink covers little of its width against
// the dense bands on either side, and every stroke goes with the band that holds most of its height.
#include <vector>

#include "ink_layout.h"

namespace ink {

// The row's strokes as the lines they belong to, top to bottom (the row itself when it is one line).
std::vector<StrokeGroup> linesOfRow(const StrokeGroup& row, const std::vector<Box>& boxes, const Strokes& strokes);

}  // namespace ink
