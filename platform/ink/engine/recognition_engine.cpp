#include "recognition_engine.h"

#include "latin_reader.h"
#include "zinnia_engine.h"
#include "zinnia_models.h"

namespace ink {

// Japanese and Simplified Chinese go to zinnia; every other language is read as Latin script.
Recognition recognizeInk(const Strokes& strokes, unsigned lcid, size_t maxAlternates) {
  if (isZinniaLanguage(lcid)) return recognizeWithZinnia(strokes, lcid, maxAlternates);
  return recognizeLatin(strokes, maxAlternates);
}

}  // namespace ink
