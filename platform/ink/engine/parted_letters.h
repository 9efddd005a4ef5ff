#pragma once
// A letter written carelessly falls apart into groups side by side: the stem of an M off its V, the
// bar and second stem of an H off the first, the bars of an E off their stem. Read group by group,
// its parts make characters of their own (19, IV, 14). What tells such a letter from characters
// written close together is how it reads once its parts are pushed back against each other: a real
// pair closed up still reads best as its two characters, a letter that fell apart reads clearly better
// as one.
#include <cstddef>
#include <vector>

#include "ink_geometry.h"
#include "ink_layout.h"

namespace ink {

// Whether the ink laid out in lines may be one character: a single line of one group no wider than a
// character, or of at most mostParts groups next to each other with blanks of at most widestBlank
// (in heights of the whole) between them, together no wider than a letter, the outer ones about as
// tall as the whole (the middle one may be a bar, or the V of an M; the first an arm from the top, as
// of a Y).
bool mayBeOneCharacter(const std::vector<Line>& lines, std::size_t mostParts, double widestBlank);

// The strokes of the line's groups, each group moved left until it meets the ink before it.
Strokes closedUp(const Line& line);

}  // namespace ink
