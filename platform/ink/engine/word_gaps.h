#pragma once
// Where a line's words part. People space the letters of a word as their hand goes, some close, some a
// good half of a letter apart; a blank between words is clearly wider than the line's own blanks between
// letters. So the line decides: a blank starts a new word where it is well beyond the line's usual
// blank, and never where it is narrow beside the writing's size.
#include <vector>

#include "ink_geometry.h"

namespace ink {

// The parts of a line left to right (groups of strokes, or pieces of strokes written over several
// letters) and the capital height of the line: whether a word begins with each part (never the first).
std::vector<bool> wordStarts(const std::vector<Box>& parts, double unit);

}  // namespace ink
