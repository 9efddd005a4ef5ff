#include "zinnia_engine.h"

#include <zinnia.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "best_combinations.h"
#include "ink_bounds.h"
#include "square_character_layout.h"
#include "winsys/utf16.h"
#include "zinnia_model.h"
#include "zinnia_models.h"

namespace ink {

namespace {

// The writing box of the models, and the part of it that the character's longer side fills: the
// models were trained on characters written freely in a box, about this size and centred.
constexpr int kBoxSide = 300;
constexpr double kFilledPart = 0.6;
// zinnia splits a stroke at its farthest point while that lies more than about 3% of the box from
// the chord, and its features depend on where each split falls. Simplifying first at a wider
// tolerance leaves it the corners that a writer means and not the bends of a hand's wobble, entry
// hooks or pen tremor; much wider would flatten the curves of sweeping strokes.
constexpr double kSimplification = 0.04 * kBoxSide;
// Candidates scoring further below the best are not offered: the right character of a well written
// one lies within this margin of the best (of a hundred that zinnia places among its first nine, all
// but four).
constexpr double kScoreMargin = 0.5;
// Per character; enough for the alternates that any caller asks for.
constexpr size_t kCandidatesPerCharacter = 9;
// zinnia's features of a stroke take memory and time that double with every point it keeps: a stroke
// of 24 segments costs it some 270 MB. Characters have a few corners per stroke; a stroke with more
// is simplified at a wider tolerance until it keeps no more than this.
constexpr size_t kMostPointsPerStroke = 16;
// The most complex characters have some 30 strokes; ink of more in one cell is no character.
constexpr size_t kMostStrokesPerCharacter = 40;
// Points closer than this in the box say nothing to zinnia; a stroke keeps at most so many before it
// is simplified, so that a scribble of any length simplifies in little time.
constexpr double kLeastStep = 1.0;
constexpr size_t kMostPointsToSimplify = 4096;

double distanceToSegment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double squared = dx * dx + dy * dy;
  double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker: keeps the ends and, within each piece, the point farthest from the piece's chord
// while it lies more than tolerance away. Pieces wait on a stack rather than in recursion, so that no
// stroke, however long, runs out of stack.
Stroke simplified(const Stroke& stroke, double tolerance) {
  std::vector<bool> keep(stroke.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<size_t, size_t>> pieces{{0, stroke.size() - 1}};
  while (!pieces.empty()) {
    const auto [first, last] = pieces.back();
    pieces.pop_back();
    double farthest = tolerance;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = distanceToSegment(stroke[i], stroke[first], stroke[last]);
      if (d > farthest) farthest = d, at = i;
    }
    if (at == first) continue;
    keep[at] = true;
    pieces.push_back({first, at});
    pieces.push_back({at, last});
  }
  Stroke kept;
  for (size_t i = 0; i < stroke.size(); ++i) {
    if (keep[i]) kept.push_back(stroke[i]);
  }
  return kept;
}

// The stroke without points closer than kLeastStep to the last one kept, and then at most
// kMostPointsToSimplify of them, evenly chosen; its ends stay.
Stroke thinned(const Stroke& stroke) {
  Stroke kept{stroke.front()};
  for (size_t i = 1; i < stroke.size(); ++i) {
    const Point& last = kept.back();
    if (std::hypot(stroke[i].x - last.x, stroke[i].y - last.y) >= kLeastStep || i + 1 == stroke.size()) kept.push_back(stroke[i]);
  }
  if (kept.size() <= kMostPointsToSimplify) return kept;
  Stroke even;
  for (size_t k = 0; k < kMostPointsToSimplify; ++k) even.push_back(kept[k * (kept.size() - 1) / (kMostPointsToSimplify - 1)]);
  return even;
}

// The stroke simplified at the usual tolerance, or at a wider one where that keeps too many points.
Stroke boundedStroke(const Stroke& stroke) {
  const Stroke few = thinned(stroke);
  Stroke kept = simplified(few, kSimplification);
  for (double tolerance = 2 * kSimplification; kept.size() > kMostPointsPerStroke; tolerance *= 2) kept = simplified(few, tolerance);
  return kept;
}

// The character's strokes, fitted into the box with their proportions kept and centred; null for ink
// of more strokes than any character has.
std::unique_ptr<zinnia::Character> boxedCharacter(const Strokes& strokes) {
  const size_t drawn = static_cast<size_t>(std::count_if(strokes.begin(), strokes.end(), [](const Stroke& s) { return !s.empty(); }));
  if (drawn > kMostStrokesPerCharacter) return nullptr;
  const Box bounds = boundsOf(strokes);
  const double side = std::max(bounds.width(), bounds.height());
  const double scale = side > 0 ? kFilledPart * kBoxSide / side : 1;
  const double centreX = (bounds.left + bounds.right) / 2;
  const double centreY = (bounds.top + bounds.bottom) / 2;
  std::unique_ptr<zinnia::Character> character(zinnia::Character::create());
  character->set_width(kBoxSide);
  character->set_height(kBoxSide);
  size_t id = 0;
  for (const Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    Stroke boxed;
    for (const Point& p : stroke) {
      boxed.push_back({kBoxSide / 2.0 + (p.x - centreX) * scale, kBoxSide / 2.0 + (p.y - centreY) * scale});
    }
    for (const Point& p : boundedStroke(boxed)) {
      character->add(id, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    ++id;
  }
  return character;
}

}  // namespace

std::vector<ZinniaCandidate> classifyCharacter(const ZinniaModel& model, const Strokes& character,
                                               size_t maxCandidates) {
  std::vector<ZinniaCandidate> candidates;
  const std::unique_ptr<zinnia::Character> boxed = boxedCharacter(character);
  if (!boxed || boxed->strokes_size() == 0 || maxCandidates == 0) return candidates;
  for (const ZinniaMatch& match : model.classify(*boxed, maxCandidates)) {
    const double score = match.score;
    if (!candidates.empty() && score < candidates.front().score - kScoreMargin) break;
    candidates.push_back({winsys::utf8ToUtf16(match.value), score});
  }
  return candidates;
}

Recognition recognizeWithZinnia(const Strokes& strokes, unsigned lcid, size_t maxAlternates) {
  Recognition recognition;
  const std::vector<SquareLine> lines = layOutSquareCharacters(strokes);
  if (lines.empty()) return recognition;
  recognition.status = kRecognitionNoMatch;
  size_t count = 0;
  for (const SquareLine& line : lines) count += line.size();
  const size_t drawn = static_cast<size_t>(std::count_if(strokes.begin(), strokes.end(), [](const Stroke& s) { return !s.empty(); }));
  if (count > kMostSquareCharacters || drawn > kMostSquareStrokes) return recognition;
  const ZinniaModel* model = zinniaModel(lcid);
  if (!model) return recognition;

  std::vector<std::vector<ZinniaCandidate>> characters;  // in reading order
  std::vector<std::vector<double>> costs;                // the negated scores: smallest first
  for (const SquareLine& line : lines) {
    for (const SquareCharacter& character : line) {
      characters.push_back(classifyCharacter(*model, character, kCandidatesPerCharacter));
      if (characters.back().empty()) return recognition;
      costs.emplace_back();
      for (const ZinniaCandidate& candidate : characters.back()) costs.back().push_back(-candidate.score);
    }
  }

  recognition.status = kRecognitionOk;
  for (const std::vector<size_t>& pick : bestCombinations(costs, maxAlternates)) {
    RecognitionAlternate alternate;
    size_t position = 0;
    for (const SquareLine& line : lines) {
      std::u16string text;
      for (size_t i = 0; i < line.size(); ++i, ++position) {
        const ZinniaCandidate& chosen = characters[position][pick[position]];
        text += chosen.text;
        alternate.distance -= chosen.score;
      }
      alternate.lines.push_back(text);
    }
    recognition.alternates.push_back(alternate);
  }
  return recognition;
}

}  // namespace ink
