#pragma once
// Where a line's words part. People space the letters of a word as their hand goes, some close, some
// most of a letter's height apart; a blank between words is clearly wider than the line's own blanks
// between letters. So the line decides: a line whose letters stand evenly apart is one word however
// wide they stand, and a blank starts a new word only where it is well beyond the line's usual blank.
// Blanks are measured between the ink at the heights both sides have it, not between boxes: a tall
// letter that leans a little (an l or 1 on a slant not quite removed) narrows the blanks between boxes
// beside it, and the line's other blanks would look wide against them.
#include <vector>

#include "ink_geometry.h"

namespace ink {

// The parts of a line left to right (groups of strokes, or pieces of strokes written over several
// letters) and the capital height of the line: whether a word begins with each part (never the first).
std::vector<bool> wordStarts(const std::vector<Strokes>& parts, double unit);

}  // namespace ink
