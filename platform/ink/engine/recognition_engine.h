#pragma once
// The recognition engine behind the ink recognizer objects: lays the ink out in lines and characters,
// matches each character against the glyphs of the language and answers the likeliest texts.
#include <string>
#include <vector>

#include "ink_geometry.h"

namespace ink {

enum RecognitionStatus : int {
  kRecognitionOk = 0,
  kRecognitionNoInk = 1,    // no stroke with points
  kRecognitionNoMatch = 2,  // a character has a number of strokes that no glyph has
};

struct RecognitionAlternate {
  std::vector<std::u16string> lines;  // top to bottom
  double distance = 0;                // summed over the characters; smaller is likelier
};

struct Recognition {
  RecognitionStatus status = kRecognitionNoInk;
  std::vector<RecognitionAlternate> alternates;  // likeliest first
};

// At most maxAlternates alternates.
Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates);

}  // namespace ink
