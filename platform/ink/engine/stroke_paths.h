#pragma once
// A small notation for writing strokes by hand in source code, in the units of a writing line: y = 0 is
// the top of capitals and ascenders, 0.5 the top of small letters, 1 the baseline, 1.4 the bottom of
// descenders (y grows downwards). Commands, numbers separated by blanks:
//   M x y                 begins a new stroke at (x, y)
//   L x y [x y ...]       straight lines to each point
//   C x1 y1 x2 y2 x y     a cubic curve with two control points to (x, y)
//   A cx cy rx ry a0 a1   an elliptic arc from angle a0 to a1 in degrees (0 points right, 90 down;
//                         a growing angle turns clockwise on the page); begins a stroke when none is open
//   D x y                 a dot: a stroke of its own, a tiny loop around (x, y)
#include <string_view>

#include "ink_geometry.h"

namespace ink {

// Throws std::invalid_argument on a malformed path (the paths are constants of the program).
Strokes parseStrokePath(std::string_view path);

}  // namespace ink
