#pragma once
// Splits written ink into lines and characters. The largest side of any stroke serves as the size of
// the writing: strokes whose vertical extents lie more than half that size apart begin a new line (but
// marks alone, as quotes above small letters, join the line near them), and
// within a line strokes that do not overlap horizontally belong to different characters. Lines come
// top to bottom, characters left to right, the strokes of a character in writing order.
#include <vector>

#include "ink_geometry.h"

namespace ink {

using Character = Strokes;
using Line = std::vector<Character>;

// Strokes without points are left out.
std::vector<Line> layOut(const Strokes& strokes);

}  // namespace ink
