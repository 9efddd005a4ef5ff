#include "latin_classifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "latin_templates.h"

namespace ink {

namespace {

// Slants the templates are tried at: writers lean up to about 30 degrees either way.
constexpr double kSlantDegrees[] = {-30, -20, -10, 0, 10, 20, 30};
// A mark smaller than this part of a capital's height keeps its size in the cloud.
constexpr double kMarkSide = 0.25;
// Candidates farther than this from the best (in shape distance) are not offered.
constexpr double kCutAbsolute = 0.05;
constexpr double kCutRelative = 0.8;
// Farther than this from every template, a shape is no character at all.
constexpr double kUnlike = 0.1;
// Writers lift the pen once more than a character needs now and then; each further stroke costs this.
constexpr double kExtraStroke = 0.01;

// Dots (of i, j, !, ?, : and ;) weigh little in a cloud, but a dot too many or too few makes another
// character: each costs this.
constexpr double kDotMismatch = 0.02;
constexpr double kDotSize = 0.15;  // of the character's larger side
// or of the line's typical height, whichever is larger, so that the dots of a colon stay dots beside
// the colon's own small height; the templates' lines are a typical height of about this.
constexpr double kDotOfLine = 0.25;
constexpr double kTemplateLine = 0.75;
// An end standing free, or touching ink, where the template's does not; counted up to a few.
constexpr double kEndMismatch = 0.006;
constexpr double kMostEndsAmiss = 2;
// Characters this close to the best are told apart by the way their strokes run too, each difference
// (0 to 2) costing this.
constexpr double kCloseToBest = 0.03;
constexpr double kDirectionWeight = 0.1;
constexpr double kStraightInk = 1.35;  // ink length, in the character's larger sides

// The side below which a stroke of these strokes is a dot.
double dotSideOf(const Strokes& strokes, double lineUnit) {
  const Box box = boundsOf(strokes);
  return std::max(kDotSize * std::max(box.width(), box.height()), kDotOfLine * lineUnit);
}

size_t dotsOf(const Strokes& strokes, double dotSide) {
  size_t dots = 0;
  for (const Stroke& stroke : strokes) {
    if (stroke.empty()) continue;
    const Box own = boundsOf(stroke);
    dots += std::max(own.width(), own.height()) < dotSide;
  }
  return dots;
}

// Whether the end of a stroke lies near ink other than the stretch of its own stroke it ends: the ink
// of other strokes, or of its own stroke farther along than `own` (a loop closing, a bar ending on a stem).
bool touchesInk(const Strokes& strokes, size_t s, bool atStart, double reach, double own) {
  const Stroke& stroke = strokes[s];
  const Point& end = atStart ? stroke.front() : stroke.back();
  // The arc length of the stroke up to each point, from the end in question.
  std::vector<double> along(stroke.size(), 0);
  for (size_t k = 1; k < stroke.size(); ++k) {
    along[k] = along[k - 1] + std::hypot(stroke[k].x - stroke[k - 1].x, stroke[k].y - stroke[k - 1].y);
  }
  const double total = along.back();
  for (size_t t = 0; t < strokes.size(); ++t) {
    const Stroke& other = strokes[t];
    for (size_t k = 0; k + 1 < other.size(); ++k) {
      if (t == s) {
        const double fromEnd = atStart ? along[k] : total - along[k + 1];
        if (fromEnd < own) continue;
      }
      if (squaredToSegment(end, other[k], other[k + 1]) < reach * reach) return true;
    }
  }
  return false;
}

// The stroke ends that stand free, touching no other ink: none for O, two for C and G, four for H, one
// for P. The point clouds see where ink lies, not where a line ends; this tells the open shapes from
// the closed (O and G, D and P, E and B). Dots have no ends.
size_t freeEndsOf(const Strokes& strokes, double dotSide) {
  constexpr double kReach = 0.12;  // of the character's larger side
  constexpr double kOwn = 0.3;     // along its own stroke
  const Box box = boundsOf(strokes);
  const double side = std::max(box.width(), box.height());
  if (side <= 0) return 0;
  size_t ends = 0;
  for (size_t s = 0; s < strokes.size(); ++s) {
    if (strokes[s].size() < 2) continue;
    const Box own = boundsOf(strokes[s]);
    if (std::max(own.width(), own.height()) < dotSide) continue;
    ends += !touchesInk(strokes, s, true, kReach * side, kOwn * side);
    ends += !touchesInk(strokes, s, false, kReach * side, kOwn * side);
  }
  return ends;
}

Strokes slanted(const Strokes& strokes, double slant) {
  Strokes result = strokes;
  for (Stroke& stroke : result) {
    for (Point& p : stroke) p.x += slant * (1 - p.y);  // leaning right: higher points move right
  }
  return result;
}

}  // namespace

const LatinClassifier& LatinClassifier::instance() {
  static const LatinClassifier classifier;
  return classifier;
}

LatinClassifier::LatinClassifier() {
  for (const CharacterTemplate& shape : latinTemplates()) {
    auto known = std::find(characters_.begin(), characters_.end(), shape.text);
    const size_t index = static_cast<size_t>(known - characters_.begin());
    if (known == characters_.end()) {
      characters_.push_back(shape.text);
      mostStrokes_.push_back(0);
      variantsOf_.emplace_back();
    }
    mostStrokes_[index] = std::max(mostStrokes_[index], shape.strokes.size());
    const Box box = boundsOf(shape.strokes);
    const double dotSide = dotSideOf(shape.strokes, kTemplateLine);
    for (double degrees : kSlantDegrees) {
      const double slant = std::tan(degrees * M_PI / 180);
      const Strokes leaning = slanted(shape.strokes, slant);
      variantsOf_[index].push_back(variants_.size());
      variants_.push_back({index, slant, makeCloud(leaning, kMarkSide), box.top, box.bottom, dotsOf(shape.strokes, dotSide),
                           freeEndsOf(shape.strokes, dotSide), strokeDirectionsOf(leaning)});
    }
  }
}

// Among the characters about as close as the best, the way the pen runs decides: each pays for running
// otherwise than the one that runs most alike. Ink hardly longer than its box is large is a line or a
// mark, whose way the cloud already shows.
void LatinClassifier::rescoreByDirections(const Strokes& strokes, const std::vector<bool>& offered, double bound,
                                          std::vector<CharacterMatch>& best) const {
  const StrokeDirections own = strokeDirectionsOf(strokes);
  if (own.length < kStraightInk) return;
  std::vector<std::pair<size_t, double>> close;  // (character, difference)
  double least = std::numeric_limits<double>::max();
  for (size_t i = 0; i < best.size(); ++i) {
    if (!offered[i] || best[i].distance > bound + kCloseToBest) continue;
    // Against whichever of the character's allographs and slants runs most alike.
    double difference = std::numeric_limits<double>::max();
    for (size_t v : variantsOf_[i]) difference = std::min(difference, directionDifference(own, variants_[v].directions));
    close.emplace_back(i, difference);
    least = std::min(least, difference);
  }
  for (const auto& [character, difference] : close) best[character].distance += kDirectionWeight * (difference - least);
}

std::vector<CharacterMatch> LatinClassifier::classify(const Strokes& strokes, const ClassifyOptions& options) const {
  const PointCloud cloud = makeCloud(strokes, kMarkSide * options.lineUnit);
  const double dotSide = dotSideOf(strokes, options.lineUnit);
  const size_t dots = dotsOf(strokes, dotSide);
  const size_t ends = freeEndsOf(strokes, dotSide);
  const auto penaltyOf = [&](const Variant& variant) {
    const double dotsAmiss = std::fabs(static_cast<double>(dots) - static_cast<double>(variant.dots));
    const double endsAmiss = std::min(kMostEndsAmiss, std::fabs(static_cast<double>(ends) - static_cast<double>(variant.ends)));
    return options.slantPenalty * std::fabs(variant.slant) + kDotMismatch * dotsAmiss + kEndMismatch * endsAmiss;
  };
  // The cheapest variants by nearest points, kept in a heap whose top is the dearest of them.
  std::vector<std::pair<double, size_t>> cheap;  // (nearest-point distance, variant)
  const size_t kept = std::min(options.matched, variants_.size());
  cheap.reserve(kept + 1);
  for (size_t i = 0; i < variants_.size(); ++i) {
    const double penalty = penaltyOf(variants_[i]);
    const double bound = cheap.size() < kept ? std::numeric_limits<double>::max() : cheap.front().first - penalty;
    if (bound <= 0) continue;
    const double d = nearestPointDistance(cloud, variants_[i].cloud, bound) + penalty;
    if (cheap.size() == kept && d >= cheap.front().first) continue;
    cheap.emplace_back(d, i);
    std::push_heap(cheap.begin(), cheap.end());
    if (cheap.size() > kept) {
      std::pop_heap(cheap.begin(), cheap.end());
      cheap.pop_back();
    }
  }
  std::sort_heap(cheap.begin(), cheap.end());
  const size_t matched = cheap.size();

  std::vector<CharacterMatch> best(characters_.size(), CharacterMatch{0, std::numeric_limits<double>::max(), 0, 0});
  double bound = std::numeric_limits<double>::max();
  for (size_t k = 0; k < matched; ++k) {
    const Variant& variant = variants_[cheap[k].second];
    const double penalty = penaltyOf(variant);
    // A character's own best so far, or twice the best overall, is all that is worth matching beyond.
    const double limit = std::min(best[variant.character].distance, 2 * bound + kCutAbsolute) - penalty;
    if (limit <= 0) continue;
    const double d = matchingDistance(cloud, variant.cloud, limit) + penalty;
    if (d < best[variant.character].distance) {
      best[variant.character] = {characters_[variant.character], d, variant.top, variant.bottom};
      bound = std::min(bound, d);
    }
  }
  size_t strokeCount = 0;
  for (const Stroke& stroke : strokes) strokeCount += !stroke.empty();
  for (size_t i = 0; i < best.size(); ++i) {
    if (strokeCount > mostStrokes_[i] + 1) best[i].distance += kExtraStroke * static_cast<double>(strokeCount - mostStrokes_[i] - 1);
  }
  bound = std::numeric_limits<double>::max();
  for (const CharacterMatch& match : best) bound = std::min(bound, match.distance);
  // Which characters are offered is decided by their shapes alone; the way their strokes run only
  // reorders them.
  const double cut = std::min(kUnlike, bound + kCutAbsolute + kCutRelative * bound);
  std::vector<bool> offered(best.size());
  for (size_t i = 0; i < best.size(); ++i) offered[i] = best[i].distance <= cut;
  rescoreByDirections(strokes, offered, bound, best);
  std::vector<CharacterMatch> result;
  for (size_t i = 0; i < best.size(); ++i) {
    if (offered[i]) result.push_back(best[i]);
  }
  std::sort(result.begin(), result.end(), [](const CharacterMatch& a, const CharacterMatch& b) { return a.distance < b.distance; });
  return result;
}

}  // namespace ink
