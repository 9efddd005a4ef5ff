#pragma once
// The recognition engine behind the ink recognizer objects: hands the ink to the reader of the language
// (Japanese and Simplified Chinese: zinnia_engine.h; every other language: latin_reader.h) and answers
// the likeliest texts.
#include <string>
#include <vector>

#include "ink_geometry.h"

namespace ink {

enum RecognitionStatus : int {
  kRecognitionOk = 0,
  kRecognitionNoInk = 1,    // no stroke with points
  kRecognitionNoMatch = 2,  // a character that the language's reader cannot read at all, or too much ink
  kRecognitionFailed = 3,   // the memory for reading it could not be had
};

struct RecognitionAlternate {
  std::vector<std::u16string> lines;  // top to bottom
  double distance = 0;                // summed over the characters; smaller is likelier
  std::vector<size_t> strokes;        // indices of the strokes it reads, ascending; ink left unread is not among them
};

struct Recognition {
  RecognitionStatus status = kRecognitionNoInk;
  std::vector<RecognitionAlternate> alternates;  // likeliest first
};

// At most maxAlternates alternates. Never throws: a want of memory gives kRecognitionFailed.
Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates);

}  // namespace ink
