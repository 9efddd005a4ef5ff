#pragma once
// Recognition of Japanese and Simplified Chinese through zinnia: the ink is laid out in square
// characters, each is fitted into the model's writing box and classified, and the alternates are the
// likeliest combinations of the characters' candidates.
#include <string>
#include <vector>

#include "ink_geometry.h"
#include "recognition_engine.h"

namespace ink {

class ZinniaModel;

struct ZinniaCandidate {
  std::u16string text;
  double score = 0;  // zinnia's; larger is likelier
};

// The candidates of one character, best first: at most maxCandidates, none scoring more than a fixed
// margin below the best. Nothing when the character has no stroke with points, or more strokes than
// any character has. Each stroke reaches zinnia simplified to a few points, however long it is.
std::vector<ZinniaCandidate> classifyCharacter(const ZinniaModel& model, const Strokes& character,
                                               size_t maxCandidates);

// lcid must be one of zinniaLanguages(); a missing model, and ink of more characters than
// kMostSquareCharacters or more strokes than kMostSquareStrokes, give kRecognitionNoMatch.
Recognition recognizeWithZinnia(const Strokes& strokes, unsigned lcid, size_t maxAlternates);

}  // namespace ink
