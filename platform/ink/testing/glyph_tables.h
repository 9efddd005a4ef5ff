#pragma once
// Strokes of a few Japanese characters (and digits), for writing Japanese test ink: every glyph is its
// text and the strokes that write it, in writing order, in a box of about one unit (y grows downwards).
#include <string>
#include <vector>

#include "ink_geometry.h"

namespace ink {

struct Glyph {
  std::u16string text;
  Strokes strokes;
};

using GlyphTable = std::vector<Glyph>;

// Digits and a few kanji and kana.
const GlyphTable& japaneseGlyphs();

// The table for a Windows language identifier: Japanese (primary language 0x11) has one, other
// languages none.
const GlyphTable& glyphsForLanguage(unsigned lcid);

}  // namespace ink
