#pragma once
// Lays out ink written in square characters (kanji, hanzi, kana) in horizontal lines. Strokes whose
// vertical extents lie more than half the writing's size apart begin a new line (the largest side of
// any stroke is that size). Within a line, strokes that overlap horizontally belong to one character;
// neighbouring groups that are close and together no wider than a square cell of the line's height
// are one character too, so that 川, 八 or 他 are not cut apart. Lines come top to bottom,
// characters left to right, the strokes of a character in writing order.
#include <vector>

#include "ink_geometry.h"

namespace ink {

using SquareCharacter = Strokes;
using SquareLine = std::vector<SquareCharacter>;

// Strokes without points are left out.
std::vector<SquareLine> layOutSquareCharacters(const Strokes& strokes);

}  // namespace ink
