#pragma once
// Where a stroke written over several letters without lifting the pen may be cut into letters. Most
// letters end down at the baseline, and the ligature to the next letter sags toward it: the cuts are the
// pen's low points, where it turns back up after coming down. The ligature then rises into the next letter,
// and where that letter starts at its top (n, h, m, i) the pen turns sharply back down.
#include <cstddef>
#include <vector>

#include "ink_geometry.h"

namespace ink {

// The indices of the points where the pen, having come down by at least depth, rises again by as much.
std::vector<std::size_t> lowPointsOf(const Stroke& stroke, double depth);

// Where the letter begins in a piece that starts at a low point: the sharpest turn, by more than a right
// angle, at the top of the rising ligature (back down into n, left into a), within reach of its start
// along the piece; 0 when there is none.
std::size_t letterStartOf(const Stroke& piece, double reach);

// Where the letter ends in a piece that ends at a low point: the sharpest turn within reach of its end,
// where the pen leaves the letter for the ligature (the foot of h, n or a turning along the baseline);
// 0 when there is none.
std::size_t letterEndOf(const Stroke& piece, double reach);

}  // namespace ink
