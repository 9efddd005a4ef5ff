#include "recognition_engine.h"

#include <exception>

#include "ink_bounds.h"
#include "latin_reader.h"
#include "zinnia_engine.h"
#include "zinnia_models.h"

namespace ink {

// Japanese and Simplified Chinese go to zinnia; every other language is read as Latin script.
Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates) {
  try {
    if (!isReadableAmount(strokes)) return {kRecognitionNoMatch, {}};
    const Strokes bounded = boundedInk(strokes);
    if (isZinniaLanguage(lcid)) return recognizeWithZinnia(bounded, lcid, maxAlternates);
    if (bounded.size() > kMostLatinStrokes) return {kRecognitionNoMatch, {}};
    return recognizeLatin(bounded, maxAlternates);
  } catch (const std::exception&) {
    // Out of memory (or a container past its size): the ink stays with the caller; only this reading
    // of it is given up.
    return {kRecognitionFailed, {}};
  }
}

}  // namespace ink
