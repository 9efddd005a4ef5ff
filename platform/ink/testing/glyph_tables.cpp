/*
 * Holds model glyphs as pen strokes, for digits and a few Japanese characters. Each entry pairs a
 * text with its strokes, whose points lie in a box from 0 to 1 with y growing downwards. Callers
 * reach the tables through glyphsForLanguage, which picks one by language identifier; the Japanese
 * table is built on first use and then shared.
 */
#include "glyph_tables.h"

#include <cmath>

namespace ink {

namespace {

// An ellipse from the top, turning anticlockwise on the page, closed.
Stroke ellipse(double cx, double cy, double rx, double ry) {
  Stroke stroke;
  constexpr int kSteps = 24;
  // Runs to kSteps inclusive, giving 25 points, the last of which falls on the first and closes
  // the curve.
  for (int i = 0; i <= kSteps; ++i) {
    // Starts at -90 degrees, the top when y grows downwards, and decreases: step 6 is at -180
    // degrees, the leftmost point, so the pen moves left first.
    const double angle = -M_PI / 2 - 2 * M_PI * i / kSteps;
    stroke.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
  }
  return stroke;
}

// Strokes and their points stand in the order of writing: "4" has the angled stroke first and the
// upright second. The ellipse of "0" spans 0.2 to 0.8 across and the full height.
GlyphTable digits() {
  return {
      {u"0", {ellipse(0.5, 0.5, 0.3, 0.5)}},
      {u"1", {{{0.5, 0}, {0.5, 1}}}},
      {u"2", {{{0.2, 0.25}, {0.3, 0.05}, {0.5, 0}, {0.7, 0.05}, {0.8, 0.25}, {0.7, 0.45}, {0.2, 1}, {0.8, 1}}}},
      {u"3", {{{0.2, 0.1}, {0.5, 0}, {0.8, 0.15}, {0.75, 0.35}, {0.5, 0.5}, {0.75, 0.6}, {0.8, 0.85}, {0.5, 1}, {0.2, 0.9}}}},
      {u"4", {{{0.6, 0}, {0.2, 0.7}, {0.85, 0.7}}, {{0.65, 0.3}, {0.65, 1}}}},
      {u"5", {{{0.25, 0}, {0.2, 0.45}, {0.5, 0.4}, {0.78, 0.55}, {0.8, 0.8}, {0.5, 1}, {0.2, 0.9}}, {{0.25, 0}, {0.8, 0}}}},
      {u"6", {{{0.75, 0.05}, {0.45, 0}, {0.25, 0.3}, {0.2, 0.7}, {0.4, 1}, {0.7, 0.95}, {0.8, 0.7}, {0.6, 0.5}, {0.3, 0.6}, {0.2, 0.7}}}},
      {u"7", {{{0.2, 0}, {0.8, 0}, {0.4, 1}}}},
      {u"8", {{{0.7, 0.1}, {0.5, 0}, {0.3, 0.1}, {0.3, 0.35}, {0.7, 0.65}, {0.75, 0.9}, {0.5, 1}, {0.25, 0.9}, {0.3, 0.65}, {0.7, 0.35}, {0.7, 0.1}}}},
      {u"9", {{{0.75, 0.3}, {0.5, 0.5}, {0.25, 0.3}, {0.45, 0}, {0.75, 0.1}, {0.75, 0.3}, {0.75, 1}}}},
  };
}

}  // namespace

const GlyphTable& japaneseGlyphs() {
  // Built once by the lambda; as a static it stays valid for the references handed out.
  static const GlyphTable table = [] {
    GlyphTable glyphs = digits();
    const GlyphTable kanjiAndKana = {
        {u"\u4e00", {{{0, 0.5}, {1, 0.5}}}},                                            // one
        {u"\u4e8c", {{{0.2, 0.3}, {0.8, 0.3}}, {{0, 0.7}, {1, 0.7}}}},                  // two
        {u"\u4e09", {{{0.15, 0.1}, {0.85, 0.1}}, {{0.25, 0.5}, {0.75, 0.5}}, {{0, 0.9}, {1, 0.9}}}},  // three
        {u"\u5341", {{{0, 0.5}, {1, 0.5}}, {{0.5, 0}, {0.5, 1}}}},                      // ten
        {u"\u53e3", {{{0.1, 0.1}, {0.1, 0.9}}, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}}, {{0.1, 0.9}, {0.9, 0.9}}}},  // mouth
        {u"\u4eba", {{{0.5, 0}, {0.45, 0.5}, {0.05, 1}}, {{0.45, 0.45}, {0.95, 1}}}},   // person
        {u"\u304f", {{{0.7, 0}, {0.25, 0.5}, {0.7, 1}}}},                               // ku
        {u"\u3057", {{{0.3, 0}, {0.3, 0.8}, {0.5, 1}, {0.9, 0.8}}}},                    // shi
        {u"\u3064", {{{0, 0.3}, {0.6, 0.2}, {0.9, 0.4}, {0.6, 0.8}, {0.3, 0.9}}}},      // tsu
        {u"\u30ce", {{{0.8, 0}, {0.6, 0.6}, {0.1, 1}}}},                                // no
    };
    // The digits come first, then the ten characters above, which makes 20 entries.
    glyphs.insert(glyphs.end(), kanjiAndKana.begin(), kanjiAndKana.end());
    return glyphs;
  }();
  return table;
}

const GlyphTable& glyphsForLanguage(unsigned lcid) {
  constexpr unsigned kPrimaryJapanese = 0x11;
  static const GlyphTable none;
  // The low ten bits of an identifier are its primary language, the rest the regional variant:
  // 0x411 gives 0x11 and so the Japanese table, 0x409 gives 0x09 and so the empty one.
  return (lcid & 0x3FF) == kPrimaryJapanese ? japaneseGlyphs() : none;
}

}  // namespace ink
