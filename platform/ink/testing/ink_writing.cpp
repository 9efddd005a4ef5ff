/*
 * Lays out text line by line as strokes, by one of two ways. writeText looks up the glyph table
 * for the language: if it has entries, writeGlyphs copies them onto a fixed grid, otherwise
 * writeLatin has the handwriting generator write each line.
 */
#include "ink_writing.h"

#include "glyph_tables.h"
#include "handwriting_generator.h"

namespace ink::testing {

namespace {

Strokes writeGlyphs(const std::u16string& text, const GlyphTable& glyphs, double size, Point origin) {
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
    // A character without a glyph still takes its column, which leaves the gap.
    ++column;
  }
  return strokes;
}

Strokes writeLatin(const std::u16string& text, double size, Point origin) {
  constexpr std::uint32_t kSeed = 2024;
  // A new generator with a fixed seed for each call makes the ink repeatable.
  HandwritingGenerator generator(kSeed);
  WritingStyle style;
  style.size = size;
  style.variation = 0.5;
  Strokes strokes;
  size_t begin = 0;
  for (double row = 0;; ++row) {
    const size_t end = text.find(u'\n', begin);
    // On the last line end is npos, and substr cuts the oversized count at the end of the text.
    const Strokes line = generator.writeLine(text.substr(begin, end - begin), style, {origin.x, origin.y + row * size * 2});
    strokes.insert(strokes.end(), line.begin(), line.end());
    if (end == std::u16string::npos) return strokes;
    begin = end + 1;
  }
}

}  // namespace

Strokes writeText(const std::u16string& text, unsigned lcid, double size, Point origin) {
  const GlyphTable& glyphs = glyphsForLanguage(lcid);
  return glyphs.empty() ? writeLatin(text, size, origin) : writeGlyphs(text, glyphs, size, origin);
}

}  // namespace ink::testing
