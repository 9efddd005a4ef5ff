#pragma once
// Splits written ink into lines and characters. The largest side of any stroke serves as the size of
// the writing: strokes whose vertical extents lie more than half that size apart begin a new line (but
// marks alone, as quotes above small letters, join the line near them), and
// within a line strokes that do not overlap horizontally belong to different characters. Lines come
// top to bottom, characters left to right, the strokes of a character in writing order.
#include <cstddef>
#include <vector>

#include "ink_geometry.h"

namespace ink {

using Character = Strokes;
using Line = std::vector<Character>;

// Strokes that lie together along one axis: their extent and their indices in writing order.
struct StrokeGroup {
  double from = 0;
  double to = 0;
  std::vector<std::size_t> members;
};

// The bounds of every stroke (by index) and the written strokes grouped into lines, top to bottom.
struct InkRows {
  std::vector<Box> boxes;
  std::vector<StrokeGroup> lines;
};
InkRows rowsOf(const Strokes& strokes);
// A typical height of the strokes given by index: taller than most small letters, at most a capital.
double typicalHeightOf(const std::vector<std::size_t>& members, const std::vector<Box>& boxes);
// The strokes of a line grouped by horizontal overlap, left to right.
std::vector<StrokeGroup> columnsOf(const std::vector<std::size_t>& members, const std::vector<Box>& boxes);

// Lines written close together are parted again (line_bands.h) and stray marks left out
// (stray_marks.h). Strokes without points are left out.
std::vector<Line> layOut(const Strokes& strokes);

// The same layout as indices into strokes: lines of characters of stroke indices.
using LineIndices = std::vector<std::vector<std::size_t>>;
std::vector<LineIndices> layOutIndices(const Strokes& strokes);
std::vector<Line> linesOf(const std::vector<LineIndices>& layout, const Strokes& strokes);

}  // namespace ink
