#include "recognition_engine.h"

#include <exception>

#include "ink_bounds.h"
#include "latin_reader.h"
#include "zinnia_engine.h"
#include "zinnia_models.h"

namespace ink {

namespace {

// zinnia reads every stroke with points into some character.
Recognition withAllStrokesRead(Recognition recognition, const Strokes& strokes) {
  std::vector<size_t> all;
  for (size_t i = 0; i < strokes.size(); ++i) {
    if (!strokes[i].empty()) all.push_back(i);
  }
  for (RecognitionAlternate& alternate : recognition.alternates) alternate.strokes = all;
  return recognition;
}

}  // namespace

// Japanese and Simplified Chinese go to zinnia; every other language is read as Latin script.
Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates) {
  try {
    if (!isReadableAmount(strokes)) return {kRecognitionNoMatch, {}};
    const Strokes bounded = boundedInk(strokes);
    if (isZinniaLanguage(lcid)) return withAllStrokesRead(recognizeWithZinnia(bounded, lcid, maxAlternates), bounded);
    if (bounded.size() > kMostLatinStrokes) return {kRecognitionNoMatch, {}};
    return recognizeLatin(bounded, maxAlternates);
  } catch (const std::exception&) {
    // Out of memory (or a container past its size): the ink stays with the caller; only this reading
    // of it is given up.
    return {kRecognitionFailed, {}};
  }
}

}  // namespace ink
