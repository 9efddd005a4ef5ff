#pragma once
// The shapes the Latin reader compares written characters with: several allographs per character,
// each in the units of a writing line (see stroke_paths.h), so that a template also tells where the
// character sits on the line.
#include <string>
#include <vector>

#include "ink_geometry.h"

namespace ink {

struct CharacterTemplate {
  char16_t text = 0;
  Strokes strokes;
};

// Digits, capitals, small letters and punctuation (. , ; : ? ! - + = ( ) / ' " @ &).
const std::vector<CharacterTemplate>& latinTemplates();

}  // namespace ink
