#include "ink_writing.h"

#include "glyph_tables.h"

namespace ink::testing {

Strokes writeText(const std::u16string& text, unsigned lcid, double size, Point origin) {
  const GlyphTable& glyphs = glyphsForLanguage(lcid);
  Strokes strokes;
  double column = 0;
  double row = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      column = 0;
      ++row;
      continue;
    }
    for (const Glyph& glyph : glyphs) {
      if (glyph.text != std::u16string(1, c)) continue;
      for (const Stroke& stroke : glyph.strokes) {
        Stroke placed;
        for (const Point& p : stroke) {
          placed.push_back({origin.x + column * size * 1.5 + p.x * size, origin.y + row * size * 2 + p.y * size});
        }
        strokes.push_back(placed);
      }
    }
    ++column;
  }
  return strokes;
}

}  // namespace ink::testing
