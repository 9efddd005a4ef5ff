#pragma once
// The slant of handwriting: how far its near-vertical strokes lean, as the tangent of the angle from the
// vertical (positive: leaning right), and its removal by a shear that keeps every point's height.
#include "ink_geometry.h"

namespace ink {

struct SlantEstimate {
  double slant = 0;
  double evidence = 0;  // the length of near-vertical ink it rests on, in units of a line's height
};

SlantEstimate estimateSlant(const Strokes& strokes);

// Shears the strokes so that a line leaning by slant stands upright.
Strokes removeSlant(const Strokes& strokes, double slant);

}  // namespace ink
