#include "latin_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

#include "best_combinations.h"
#include "ink_layout.h"
#include "reading_paths.h"
#include "side_by_side.h"
#include "latin_classifier.h"
#include "letter_cuts.h"
#include "line_fallback.h"
#include "parted_letters.h"
#include "word_gaps.h"
#include "writing_slant.h"

namespace ink {

namespace {

constexpr size_t kMostGroupsPerCharacter = 3;
constexpr size_t kMostPiecesPerCharacter = 5;  // of strokes written over several letters (see letter_cuts.h)
constexpr size_t kMostStrokesPerCharacter = 6;
constexpr double kWidestCharacter = 1.6;   // in capital heights
constexpr double kPlacementWeight = 0.08;  // cost per capital height of misplacement on the line
constexpr double kCharacterCost = 0.012;   // each character read costs this: a shape is not cut up for nothing
constexpr double kGapCost = 0.4;           // per character height of blank between the parts of one character
constexpr double kFreeGap = 0.05;           // beyond this blank (as between the ticks of a double quote)
constexpr double kLineSlantPenalty = 0.06; // per unit of slant, once the line's own slant is removed
constexpr double kUnknownSlantPenalty = 0.02;  // and while it is not known
constexpr double kSlantEvidence = 1.5;     // near-vertical ink (in heights) needed to trust a line's slant
constexpr double kClearSlant = 0.4;        // a slant this steep parts the strokes of one letter: it goes anyway
constexpr double kUnusualNeighbour = 0.01; // a digit beside a letter, a capital after a small letter
constexpr double kMark = 0.001;            // a punctuation mark is rarer than a letter or digit of its shape
// A character written alone has no line to tell by where it sits a comma or apostrophe from the stroke
// of an I, nor a q, d or y from the 9, J or Y of its shape: the letter, the digit, the capital is likelier.
constexpr double kLoneMark = 0.012;
constexpr double kLoneSmallLetter = 0.004;
constexpr double kAlternateCutAbsolute = 0.1;
constexpr double kAlternateCutRelative = 0.6;
// A group is cut into letters where it is this wide (in typical heights) and its shape is no clear single
// character; strokes of it this wide come down to low points and rise again by this depth.
constexpr double kJoinedWidth = 1.1;
constexpr double kClearShape = 0.06;
constexpr double kUnmistakableShape = 0.025;  // for one too wide to be a character, such as a dash
constexpr double kJoinedStrokeWidth = 0.8;
constexpr double kJoinedStrokeHeight = 0.5;  // and this high (no bar of an = or dash)
constexpr double kLowPointDepth = 0.12;
constexpr double kLigatureLow = 0.4;  // a ligature's low point lies in this lowest share of the letters it joins
constexpr size_t kMostLowPoints = 40;  // beyond this a stroke is a scribble, not a word
constexpr double kSkippedPiece = 0.1;  // a piece read as no character costs this
// A line longer than this many groups weighs each group as a line of this many does: the shapes keep
// their weight against the fixed costs of each character, however long the line.
constexpr double kWeighedGroups = 8;
constexpr size_t kMatchedForPieces = 20;
constexpr double kLeadInReach = 2.0;  // how far into a piece its ligature may rise, in typical heights
constexpr double kLeadOutReach = 0.5;  // and how far from its end a ligature may leave it
constexpr size_t kNoStroke = static_cast<size_t>(-1);
// Two groups read whole as written when they are no farther apart than this (in heights of the whole);
// up to three, closed up, when no farther apart than this and the closed reading costs this much less.
constexpr double kWholeBlank = 0.15;
constexpr double kClosedBlank = 0.2;
constexpr double kClosedMargin = 0.01;

// Where the line runs: y of the baseline and the height of a capital, in the ink's units.
struct LineGuide {
  double baseline = 0;
  double unit = 0;
};

struct Segment {
  Box box;
  double weight = 0;  // its share of the line: a line's reading costs the weighted mean of its characters
  double gaps = 0;    // blank between its groups, in character heights
  std::vector<CharacterMatch> matches;
};

// What the reader groups into characters: a group of strokes, or a piece of a stroke written over
// several letters, cut at one of its low points.
struct LinePart {
  explicit LinePart(Strokes whole) : strokes(std::move(whole)) {}
  LinePart(Stroke cut, size_t from, size_t index, bool goesOn) : strokes{std::move(cut)}, stroke(from), piece(index), runsOn(goesOn) {}

  Strokes strokes;
  size_t stroke = kNoStroke;  // for a piece: the cut stroke it belongs to (a number of the line's own)
  size_t piece = 0;           // and its place along that stroke
  bool runsOn = false;        // whether the stroke goes on into the next piece
  std::vector<CharacterMatch> matches;  // of a whole group, when it had to be read to be judged
  bool read = false;
};

double misplacement(const Box& box, const CharacterMatch& match, const LineGuide& guide) {
  if (guide.unit <= 0) return 0;
  const double top = guide.baseline + (match.top - 1) * guide.unit;
  const double bottom = guide.baseline + (match.bottom - 1) * guide.unit;
  return (std::fabs(box.top - top) + std::fabs(box.bottom - bottom)) / guide.unit;
}

// The one character whose parts stand apart, as far as letters do from each other.
bool partsStandApart(char16_t c) { return c == u'"'; }

// The blank between the parts of one character, in character heights, beyond the little that is free:
// across, and also above or below unless one part is a dot (of i, j, ! or ;), as when an apostrophe
// would make an h of the n beside it.
double blankBetween(const Box& before, const Box& next, double height) {
  constexpr double kDotSide = 0.15;  // of the character height
  const double across = std::max(0.0, (next.left - before.right) / height - kFreeGap);
  const auto dot = [&](const Box& box) { return std::max(box.width(), box.height()) < kDotSide * height; };
  if (dot(before) || dot(next)) return across;
  const double upDown = std::max(next.top - before.bottom, before.top - next.bottom) / height;
  return across + std::max(0.0, upDown - kFreeGap);
}

double costOf(const Segment& segment, const CharacterMatch& match, const LineGuide& guide) {
  return segment.weight * (match.distance + kPlacementWeight * misplacement(segment.box, match, guide)) + kCharacterCost +
         (partsStandApart(match.text) ? 0 : kGapCost * segment.gaps);
}

double inkLength(const Strokes& strokes) {
  double length = 0;
  for (const Stroke& stroke : strokes) {
    for (size_t i = 1; i < stroke.size(); ++i) length += std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
  }
  return length;
}

// Every group weighs one plus its ink in character heights, so that small marks count as well and the
// weights of a line add up to one however its groups are joined into characters (more than one on a
// line of more than kWeighedGroups groups).
std::vector<double> weightsOf(const std::vector<Strokes>& groups, double height) {
  std::vector<double> weights;
  double total = 0;
  for (const Strokes& group : groups) {
    weights.push_back(1 + (height > 0 ? inkLength(group) / height : 0));
    total += weights.back();
  }
  const double share = std::max(1.0, static_cast<double>(groups.size()) / kWeighedGroups);
  for (double& weight : weights) weight *= share / total;
  return weights;
}

// A typical character height of the line: taller than most small letters, at most a capital.
double typicalHeight(const std::vector<Strokes>& groups) {
  std::vector<double> heights;
  for (const Strokes& group : groups) heights.push_back(boundsOf(group).height());
  std::sort(heights.begin(), heights.end());
  return heights[std::min(heights.size() - 1, heights.size() * 3 / 4)];
}

// The guide that lets the single groups fit their likeliest characters best: every group's close
// matches propose one, each is judged over all groups.
LineGuide guideOf(const std::vector<const Segment*>& singles) {
  constexpr double kProposalMargin = 0.03;
  constexpr double kSmallestTemplate = 0.2;
  // Each proposal is judged over every group: on a long line, groups spread evenly along it propose,
  // so that the guide costs time by the line's length and not by its square.
  constexpr size_t kMostProposers = 64;
  const size_t every = (singles.size() + kMostProposers - 1) / kMostProposers;
  std::vector<LineGuide> proposals;
  for (size_t s = 0; s < singles.size(); s += std::max<size_t>(every, 1)) {
    const Segment* segment = singles[s];
    for (const CharacterMatch& match : segment->matches) {
      if (match.distance > segment->matches.front().distance + kProposalMargin) break;
      if (match.bottom - match.top < kSmallestTemplate || segment->box.height() <= 0) continue;
      const double unit = segment->box.height() / (match.bottom - match.top);
      proposals.push_back({segment->box.bottom + (1 - match.bottom) * unit, unit});
    }
  }
  LineGuide best;
  double bestScore = 0;
  for (const LineGuide& guide : proposals) {
    double score = 0;
    for (const Segment* segment : singles) {
      double cheapest = -1;
      for (const CharacterMatch& match : segment->matches) {
        const double cost = costOf(*segment, match, guide);
        if (cheapest < 0 || cost < cheapest) cheapest = cost;
      }
      if (cheapest >= 0) score += cheapest;
    }
    if (best.unit <= 0 || score < bestScore) {
      best = guide;
      bestScore = score;
    }
  }
  return best;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isSmall(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }

// Words mix digits and letters, follow small letters with capitals, or hold a full stop, rarely, and
// marks are rarer than letters: where the shapes leave the choice open (l, I and 1; O and 0; l and !;
// I and '), the usual character wins.
// empty: nothing comes before next; else last is the character before it. lone: next is all there is.
double usageCost(bool empty, char16_t last, char16_t next, bool lone) {
  if (!isDigit(next) && !isSmall(next) && !isCapital(next)) return lone ? kLoneMark : kMark;
  // Small letters of their capital's shape (and l of the I's) are read as the shape alone.
  if (lone && isSmall(next) && std::u16string(u"clopsuvwxz").find(next) == std::u16string::npos) return kLoneSmallLetter;
  if (empty) return 0;
  // A sentence's marks come after words, not inside them (but 3.5 and 1,5 are numbers).
  const std::u16string ends = u"!?.,;:";
  if (ends.find(last) != std::u16string::npos && (isSmall(next) || isCapital(next))) return kUnusualNeighbour;
  if (ends.find(last) != std::u16string::npos && isDigit(next) && last != u'.' && last != u',') return kUnusualNeighbour;
  const bool letters = (isSmall(last) || isCapital(last)) && (isSmall(next) || isCapital(next));
  const bool mixed = (isDigit(last) && (isSmall(next) || isCapital(next))) || (isDigit(next) && (isSmall(last) || isCapital(last)));
  return mixed || (letters && isSmall(last) && isCapital(next)) ? kUnusualNeighbour : 0;
}

void keepBest(std::vector<LineReading>& readings, size_t limit) {
  std::map<std::u16string, double> cheapest;
  for (const LineReading& reading : readings) {
    auto [it, added] = cheapest.emplace(reading.text, reading.cost);
    if (!added) it->second = std::min(it->second, reading.cost);
  }
  readings.clear();
  for (const auto& [text, cost] : cheapest) readings.push_back({text, cost, {}});
  std::stable_sort(readings.begin(), readings.end(), [](const LineReading& a, const LineReading& b) { return a.cost < b.cost; });
  if (readings.size() > limit) readings.resize(limit);
}

// A dot right above or below a neighbouring group (the dots of : ; ! ? i j, slightly off to one side)
// belongs with it: the groups are joined where they miss overlapping by a little. An apostrophe beside
// a letter is no dot: it stays apart.
std::vector<Strokes> withStackedMarksJoined(const std::vector<Strokes>& groups, double height) {
  constexpr double kDot = 0.2;  // of the typical height
  constexpr double kMiss = 0.15;
  constexpr double kLift = 0.1;  // a full stop on the baseline is no dot under the letter before it
  const auto side = [](const Box& box) { return std::max(box.width(), box.height()); };
  std::vector<Strokes> joined;
  for (const Strokes& group : groups) {
    if (!joined.empty()) {
      const Box before = boundsOf(joined.back()), box = boundsOf(group);
      const bool dot = std::min(side(before), side(box)) < kDot * height;
      const bool stacked = box.top - before.bottom > kLift * height || before.top - box.bottom > kLift * height;
      if (dot && stacked && box.left - before.right < kMiss * height) {
        joined.back().insert(joined.back().end(), group.begin(), group.end());
        continue;
      }
    }
    joined.push_back(group);
  }
  return joined;
}

// The groups of the lines that are more than marks (dots and ticks part easily on any slant).
size_t letterCount(const std::vector<Line>& lines) {
  constexpr double kMarkHeight = 0.25;  // of the line's height
  size_t count = 0;
  for (const Line& line : lines) {
    const double height = boundsOf(std::accumulate(line.begin(), line.end(), Strokes{}, [](Strokes all, const Strokes& group) {
                                     all.insert(all.end(), group.begin(), group.end());
                                     return all;
                                   })).height();
    for (const Strokes& group : line) count += boundsOf(group).height() >= kMarkHeight * height;
  }
  return count;
}

// The segments of the cheapest reading of the line by shapes alone: segments[i][n - 1] covers parts
// i .. i + n - 1.
std::vector<const Segment*> likeliestByShape(const std::vector<std::vector<Segment>>& segments) {
  const size_t count = segments.size();
  std::vector<double> cheapest(count + 1, std::numeric_limits<double>::max());
  std::vector<const Segment*> last(count + 1, nullptr);
  std::vector<size_t> from(count + 1, 0);
  cheapest[0] = 0;
  for (size_t i = 0; i < count; ++i) {
    if (cheapest[i] == std::numeric_limits<double>::max()) continue;
    for (size_t n = 1; n <= segments[i].size(); ++n) {
      const Segment& segment = segments[i][n - 1];
      if (segment.matches.empty()) continue;
      const double cost = cheapest[i] + costOf(segment, segment.matches.front(), LineGuide{});
      if (cost < cheapest[i + n]) {
        cheapest[i + n] = cost;
        last[i + n] = &segment;
        from[i + n] = i;
      }
    }
  }
  std::vector<const Segment*> path;
  for (size_t at = count; at > 0 && last[at]; at = from[at]) path.push_back(last[at]);
  std::reverse(path.begin(), path.end());
  return path;
}

// Whether a group of the lines is as wide as letters written joined and comes down to low points
// between them: then it is several letters, whether the slant parts them or not.
bool hasJoinedLetters(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    Strokes all;
    for (const Strokes& group : line) all.insert(all.end(), group.begin(), group.end());
    const double height = boundsOf(all).height();
    for (const Strokes& group : line) {
      if (boundsOf(group).width() < kJoinedWidth * height) continue;
      for (const Stroke& stroke : group) {
        if (!lowPointsOf(stroke, kLowPointDepth * height).empty()) return true;
      }
    }
  }
  return false;
}

// The group's strokes as parts, those written over several letters cut at their low points, left to right.
// In a group no wider than one character, a low point high above its foot lies inside a letter (the
// bottom of the V of an M), not on a ligature sagging toward the baseline between two: no cut there.
std::vector<LinePart> cutOf(const Strokes& group, double height, size_t& nextStroke) {
  const Box whole = boundsOf(group);
  const bool oneCharacterWide = whole.width() <= kWidestCharacter * whole.height();
  std::vector<LinePart> cut;
  for (const Stroke& stroke : group) {
    const Box box = boundsOf(stroke);
    const bool overLetters = box.width() >= kJoinedStrokeWidth * height && box.height() >= kJoinedStrokeHeight * height;
    std::vector<size_t> lows = overLetters ? lowPointsOf(stroke, kLowPointDepth * height) : std::vector<size_t>{};
    if (oneCharacterWide) {
      lows.erase(std::remove_if(lows.begin(), lows.end(), [&](size_t k) { return stroke[k].y < whole.bottom - kLigatureLow * whole.height(); }),
                 lows.end());
    }
    if (lows.empty() || lows.size() > kMostLowPoints) {
      cut.emplace_back(Strokes{stroke});
      continue;
    }
    size_t from = 0;
    for (size_t k = 0; k <= lows.size(); ++k) {
      const size_t to = k < lows.size() ? lows[k] : stroke.size() - 1;
      cut.emplace_back(Stroke(stroke.begin() + static_cast<std::ptrdiff_t>(from), stroke.begin() + static_cast<std::ptrdiff_t>(to) + 1),
                       nextStroke, k, k < lows.size());
      from = to;
    }
    ++nextStroke;
  }
  const auto centre = [](const LinePart& part) {
    const Box box = boundsOf(part.strokes);
    return box.left + box.right;
  };
  std::stable_sort(cut.begin(), cut.end(), [&](const LinePart& a, const LinePart& b) { return centre(a) < centre(b); });
  return cut;
}

// The line's parts: its groups, but a wide group that is no clear character cut into letters. Strokes
// written from right to left are turned round first, so that pieces follow each other along the line.
std::vector<LinePart> partsOf(const std::vector<Strokes>& groups, double height, const ClassifyOptions& options) {
  std::vector<LinePart> parts;
  size_t nextStroke = 0;
  for (const Strokes& group : groups) {
    const double width = boundsOf(group).width();
    const bool wide = width >= kJoinedWidth * height;
    if (!wide) {
      parts.emplace_back(group);
      continue;
    }
    // Cut where strokes run over several letters, or at least apart into its strokes; but a shape that
    // is clearly one character stays whole (unmistakably, when it is too wide for one and has letters
    // to cut: a word squeezed into the unit box can look like a dash).
    Strokes oriented = group;
    for (Stroke& stroke : oriented) {
      if (!stroke.empty() && stroke.back().x < stroke.front().x) std::reverse(stroke.begin(), stroke.end());
    }
    const size_t firstStroke = nextStroke;
    std::vector<LinePart> cut = cutOf(oriented, height, nextStroke);
    {
      LinePart whole{group};
      whole.matches = LatinClassifier::instance().classify(group, options);
      whole.read = true;
      const bool cutInLetters = nextStroke > firstStroke && width > kWidestCharacter * height;
      if (!whole.matches.empty() && whole.matches.front().distance < (cutInLetters ? kUnmistakableShape : kClearShape)) {
        parts.push_back(std::move(whole));
        continue;
      }
    }
    parts.insert(parts.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
  }
  return parts;
}

// The strokes of the parts from..to as one character: consecutive pieces of one stroke joined again, the
// ligatures rising into the first piece and leaving the last left out.
Strokes characterOf(const std::vector<LinePart>& parts, size_t from, size_t to, double height) {
  Strokes strokes;
  std::map<size_t, std::pair<size_t, size_t>> open;  // cut stroke: (its index in strokes, its last piece there)
  for (size_t j = from; j <= to; ++j) {
    const LinePart& part = parts[j];
    if (part.stroke == kNoStroke) {
      strokes.insert(strokes.end(), part.strokes.begin(), part.strokes.end());
      continue;
    }
    const Stroke& piece = part.strokes.front();
    const auto running = open.find(part.stroke);
    if (running != open.end() && running->second.second + 1 == part.piece) {
      Stroke& joined = strokes[running->second.first];
      joined.insert(joined.end(), piece.begin() + 1, piece.end());
      running->second.second = part.piece;
      continue;
    }
    const size_t start = part.piece > 0 ? letterStartOf(piece, kLeadInReach * height) : 0;
    strokes.emplace_back(piece.begin() + static_cast<std::ptrdiff_t>(start), piece.end());
    open[part.stroke] = {strokes.size() - 1, part.piece};
  }
  for (const auto& [stroke, at] : open) {
    (void)stroke;
    const LinePart& last = *std::find_if(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.begin() + static_cast<std::ptrdiff_t>(to) + 1,
                                         [&](const LinePart& p) { return p.stroke == stroke && p.piece == at.second; });
    if (!last.runsOn) continue;
    Stroke& piece = strokes[at.first];
    const size_t end = letterEndOf(piece, kLeadOutReach * height);
    if (end > 0) piece.resize(end + 1);
  }
  return strokes;
}

// The strokes of a line's groups, but for those its reading left unread.
void appendReadStrokes(const LineIndices& line, const std::vector<size_t>& unreadGroups, std::vector<size_t>& strokes) {
  for (size_t g = 0; g < line.size(); ++g) {
    if (std::find(unreadGroups.begin(), unreadGroups.end(), g) != unreadGroups.end()) continue;
    strokes.insert(strokes.end(), line[g].begin(), line[g].end());
  }
}

}  // namespace

std::vector<LineReading> readLatinLine(const std::vector<Strokes>& laidOut, double slantPenalty, size_t limit) {
  if (laidOut.empty() || limit == 0) return {};
  const std::vector<Strokes> joined = withStackedMarksJoined(laidOut, typicalHeight(laidOut));
  const double joinedHeight = typicalHeight(joined);
  const std::vector<LinePart> parts = partsOf(joined, joinedHeight, {joinedHeight, slantPenalty});
  std::vector<Strokes> groups;
  for (const LinePart& part : parts) groups.push_back(part.strokes);
  const double height = typicalHeight(groups);
  const bool readAlready = height == joinedHeight;  // the wholes read to judge them were read as they are now
  const ClassifyOptions options{height, slantPenalty};
  // Pieces of letters make many runs: fewer templates are matched in full for each.
  const ClassifyOptions pieceOptions{height, slantPenalty, kMatchedForPieces};
  const std::vector<double> weights = weightsOf(groups, height);
  const LatinClassifier& classifier = LatinClassifier::instance();

  // segments[i][n - 1]: parts i .. i + n - 1 read as one character. The runs from each part are read
  // apart from the others': side by side, in stretches of the line.
  std::vector<std::vector<Segment>> segments(groups.size());
  const size_t stretches = std::min<size_t>(groups.size(), 16);
  sharedWorkers().run(stretches, [&](size_t stretch) {
    for (size_t i = stretch * groups.size() / stretches; i < (stretch + 1) * groups.size() / stretches; ++i) {
      Box box = boundsOf(groups[i]);
      double weight = 0;
      double gaps = 0;
      for (size_t n = 1; n <= kMostPiecesPerCharacter && i + n <= groups.size(); ++n) {
        const Strokes& group = groups[i + n - 1];
        if (n > kMostGroupsPerCharacter && parts[i + n - 1].stroke == kNoStroke) break;
        if (n > 1) gaps += blankBetween(box, boundsOf(group), height);
        const Strokes strokes = characterOf(parts, i, i + n - 1, height);
        weight += weights[i + n - 1];
        box = boundsOf(strokes);
        if (n > 1 && (strokes.size() > kMostStrokesPerCharacter || box.width() > kWidestCharacter * height)) break;
        const bool read = n == 1 && parts[i].read && readAlready;
        const bool ofPieces = parts[i].stroke != kNoStroke || parts[i + n - 1].stroke != kNoStroke;
        segments[i].push_back({box, weight, gaps, read ? parts[i].matches : classifier.classify(strokes, ofPieces ? pieceOptions : options)});
      }
    }
  });
  std::vector<const Segment*> singles;
  for (const std::vector<Segment>& runs : segments) singles.push_back(&runs.front());
  // A lone group has nothing to measure it against: its shape alone decides. Pieces of letters are no
  // characters to propose a guide: the letters the shapes alone read best do.
  const bool cut = std::any_of(parts.begin(), parts.end(), [](const LinePart& part) { return part.stroke != kNoStroke; });
  const LineGuide guide = groups.size() < 2 ? LineGuide{} : guideOf(cut ? likeliestByShape(segments) : singles);

  // Where a blank as wide as between words precedes a group, the readings take a space there.
  const std::vector<bool> wordBefore = wordStarts(groups, guide.unit > 0 ? guide.unit : height);

  // The readings of the first i groups, cheapest first, kept to the limit at every step.
  ReadingPaths paths(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::vector<ReadingPaths::Reading>& upTo = paths.settle(i, limit);
    for (size_t n = 1; n <= segments[i].size(); ++n) {
      const Segment& segment = segments[i][n - 1];
      for (const ReadingPaths::Reading& reading : upTo) {
        const bool empty = paths.isEmpty(reading) && !wordBefore[i];
        const char16_t last = paths.lastAfter(reading, wordBefore[i]);
        for (const CharacterMatch& match : segment.matches) {
          paths.offer(i + n, reading, wordBefore[i], match.text,
                      reading.cost + costOf(segment, match, guide) + usageCost(empty, last, match.text, groups.size() == 1));
        }
      }
    }
    // A piece that no run of pieces reads as a character may be a ligature or a flourish: left out at a
    // price, it keeps the rest of the line readable.
    if (parts[i].stroke != kNoStroke) {
      for (const ReadingPaths::Reading& reading : upTo) paths.offerSame(i + 1, reading, reading.cost + kSkippedPiece);
    }
  }
  std::vector<LineReading> readings;
  for (const ReadingPaths::Reading& reading : paths.settle(groups.size(), limit)) readings.push_back({paths.textOf(reading), reading.cost, {}});
  keepBest(readings, limit);
  if (!readings.empty()) {
    const double cut = readings.front().cost * (1 + kAlternateCutRelative) + kAlternateCutAbsolute;
    readings.erase(std::remove_if(readings.begin(), readings.end(), [cut](const LineReading& r) { return r.cost > cut; }),
                   readings.end());
  }
  return readings;
}

Recognition recognizeLatin(const Strokes& strokes, size_t maxAlternates) {
  Recognition recognition;
  // Upright, letters stand apart: the slant is removed when the writing shows enough of it and
  // removing it parts the letters at least as well as before, or, on little evidence (a round letter
  // beside a bracket), when removing it parts more letters.
  const SlantEstimate slant = estimateSlant(strokes);
  const std::vector<LineIndices> asWrittenLayout = layOutIndices(strokes);
  std::vector<LineIndices> layout = asWrittenLayout;
  std::vector<Line> lines = linesOf(layout, strokes);
  const std::vector<Line> asWritten = lines;
  double slantPenalty = kUnknownSlantPenalty;
  const Strokes deslanted = removeSlant(strokes, slant.slant);
  std::vector<LineIndices> uprightLayout = layOutIndices(deslanted);
  std::vector<Line> upright = linesOf(uprightLayout, deslanted);
  const size_t parted = letterCount(upright), before = letterCount(lines);
  const bool parts = parted >= before || std::fabs(slant.slant) >= kClearSlant;
  const bool slanted = slant.evidence >= kSlantEvidence && (parted > 1 || hasJoinedLetters(upright)) && parts;
  if (slanted) slantPenalty = kLineSlantPenalty;
  if (slanted || parted > before) {
    lines = std::move(upright);
    layout = std::move(uprightLayout);
  }
  if (lines.empty()) return recognition;

  // Each line is read on its own, side by side.
  std::vector<std::vector<LineReading>> perLine = readLatinLines(lines, slantPenalty, maxAlternates);
  // On too little evidence of slant a lone line is read as written; but where removing the slant
  // parts it into more groups (a dash that the flag of the 1 after it reaches back over), it is also
  // read upright and the cheaper reading kept.
  if (!slanted && parted <= before && lines.size() == 1 && upright.size() == 1 && upright.front().size() > lines.front().size()) {
    std::vector<std::vector<LineReading>> apart = readLatinLines(upright, slantPenalty, maxAlternates);
    if (!apart.empty() && (perLine.empty() || apart.front().front().cost < perLine.front().front().cost)) {
      perLine = std::move(apart);
      lines = upright;
      layout = uprightLayout;
    }
  }
  // The slant of a lone character rests on a stroke or two: where removing it parts what was written
  // as one shape, the shape as written may read better. Two parts side by side may be one character
  // whose bars or bowls stand off its stem, and read whole the cheaper; up to three parts pushed back
  // together may read clearly better as one letter than apart.
  if (lines.size() == 1 && lines.front().size() > 1) {
    const double partedCost = perLine.empty() ? std::numeric_limits<double>::max() : perLine.front().front().cost;
    LineIndices asOne(1);
    for (const std::vector<size_t>& group : layout.front()) asOne.front().insert(asOne.front().end(), group.begin(), group.end());
    if (mayBeOneCharacter(lines, 3, kClosedBlank)) {
      std::vector<std::vector<LineReading>> closed = readLatinLines({Line{closedUp(lines.front())}}, kUnknownSlantPenalty, maxAlternates);
      if (!closed.empty() && closed.front().front().text.size() == 1 && closed.front().front().cost + kClosedMargin < partedCost) {
        perLine = std::move(closed);
        layout = {asOne};
      }
    }
    if (mayBeOneCharacter(asWritten, 2, kWholeBlank)) {
      Strokes all;
      LineIndices writtenAsOne(1);
      for (const Strokes& group : asWritten.front()) all.insert(all.end(), group.begin(), group.end());
      for (const std::vector<size_t>& group : asWrittenLayout.front()) writtenAsOne.front().insert(writtenAsOne.front().end(), group.begin(), group.end());
      std::vector<std::vector<LineReading>> whole = readLatinLines({Line{all}}, kUnknownSlantPenalty, maxAlternates);
      if (!whole.empty() && (perLine.empty() || whole.front().front().cost < perLine.front().front().cost)) {
        perLine = std::move(whole);
        layout = {writtenAsOne};
      }
    }
  }
  if (perLine.empty()) {
    recognition.status = kRecognitionNoMatch;
    return recognition;
  }
  std::vector<std::vector<double>> costs;
  for (const std::vector<LineReading>& readings : perLine) {
    costs.emplace_back();
    for (const LineReading& reading : readings) costs.back().push_back(reading.cost);
  }
  recognition.status = kRecognitionOk;
  for (const std::vector<size_t>& pick : bestCombinations(costs, maxAlternates)) {
    RecognitionAlternate alternate;
    for (size_t l = 0; l < pick.size(); ++l) {
      alternate.lines.push_back(perLine[l][pick[l]].text);
      alternate.distance += perLine[l][pick[l]].cost;
      appendReadStrokes(layout[l], perLine[l][pick[l]].unreadGroups, alternate.strokes);
    }
    std::sort(alternate.strokes.begin(), alternate.strokes.end());
    recognition.alternates.push_back(alternate);
  }
  return recognition;
}

}  // namespace ink
