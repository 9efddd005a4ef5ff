#pragma once
// Reads Latin handwriting: removes the slant, lays the ink out in lines, and reads every line by trying
// the plausible ways of grouping its strokes into characters. The size and position of each character
// on the line tell small letters from capitals (o and O) and marks from letters (. and o).
#include <string>
#include <vector>

#include "ink_geometry.h"
#include "recognition_engine.h"

namespace ink {

struct LineReading {
  std::u16string text;
  double cost = 0;  // smaller is likelier
  std::vector<size_t> unreadGroups;  // the line's groups that the reading leaves out, by index
};

// The likeliest readings of one line, given as groups of strokes that overlap horizontally (left to
// right), best first, at most limit.
std::vector<LineReading> readLatinLine(const std::vector<Strokes>& groups, double slantPenalty, size_t limit);

Recognition recognizeLatin(const Strokes& strokes, size_t maxAlternates);

}  // namespace ink
