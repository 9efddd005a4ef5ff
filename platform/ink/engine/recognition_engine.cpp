#include "recognition_engine.h"

#include "best_combinations.h"
#include "glyph_matcher.h"
#include "glyph_tables.h"
#include "ink_layout.h"
#include "latin_reader.h"

namespace ink {

namespace {
// Japanese and Chinese are read by engines of their own; every other language by the Latin reader.
bool writtenInLatin(unsigned lcid) {
  constexpr unsigned kPrimaryChinese = 0x04;
  constexpr unsigned kPrimaryJapanese = 0x11;
  const unsigned primary = lcid & 0x3FF;
  return primary != kPrimaryChinese && primary != kPrimaryJapanese;
}
}  // namespace

Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates) {
  if (writtenInLatin(lcid)) return recognizeLatin(strokes, maxAlternates);
  Recognition recognition;
  const std::vector<Line> lines = layOut(strokes);
  if (lines.empty()) return recognition;

  const GlyphTable& glyphs = glyphsForLanguage(lcid);
  std::vector<std::vector<Candidate>> characters;  // every character of every line, in reading order
  std::vector<size_t> lineLengths;
  for (const Line& line : lines) {
    lineLengths.push_back(line.size());
    for (const Character& character : line) characters.push_back(matchCharacter(character, glyphs));
  }
  std::vector<std::vector<double>> costs;
  for (const auto& candidates : characters) {
    if (candidates.empty()) {
      recognition.status = kRecognitionNoMatch;
      return recognition;
    }
    std::vector<double> distances;
    for (const Candidate& candidate : candidates) distances.push_back(candidate.distance);
    costs.push_back(distances);
  }

  recognition.status = kRecognitionOk;
  for (const std::vector<size_t>& pick : bestCombinations(costs, maxAlternates)) {
    RecognitionAlternate alternate;
    size_t position = 0;
    for (size_t length : lineLengths) {
      std::u16string text;
      for (size_t i = 0; i < length; ++i, ++position) {
        const Candidate& chosen = characters[position][pick[position]];
        text += chosen.text;
        alternate.distance += chosen.distance;
      }
      alternate.lines.push_back(text);
    }
    recognition.alternates.push_back(alternate);
  }
  return recognition;
}

}  // namespace ink
