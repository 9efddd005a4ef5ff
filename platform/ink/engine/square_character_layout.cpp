#include "square_character_layout.h"

#include <algorithm>

namespace ink {

namespace {

// Groups closer than this part of the line's height may be parts of one character ...
constexpr double kJoiningGap = 0.4;
// ... as long as the character stays within this part of the line's height in width.
constexpr double kWidestCharacter = 1.2;

struct Span {
  double from = 0;
  double to = 0;
  std::vector<size_t> members;  // stroke indices
};

// Sorted by start, an index joins the span before it while it starts within gap of that span's end.
std::vector<Span> spansAlong(std::vector<size_t> indices, const std::vector<Box>& boxes, bool vertical,
                             double gap) {
  const auto start = [&](size_t i) { return vertical ? boxes[i].top : boxes[i].left; };
  const auto end = [&](size_t i) { return vertical ? boxes[i].bottom : boxes[i].right; };
  std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) { return start(a) < start(b); });
  std::vector<Span> spans;
  for (size_t index : indices) {
    if (spans.empty() || start(index) - spans.back().to > gap) spans.push_back({start(index), end(index), {}});
    spans.back().to = std::max(spans.back().to, end(index));
    spans.back().members.push_back(index);
  }
  return spans;
}

std::vector<Span> charactersOfLine(const Span& line, const std::vector<Box>& boxes) {
  const double height = line.to - line.from;
  std::vector<Span> characters;
  for (Span& group : spansAlong(line.members, boxes, false, 0)) {
    if (!characters.empty()) {
      Span& last = characters.back();
      if (group.from - last.to <= kJoiningGap * height && group.to - last.from <= kWidestCharacter * height) {
        last.to = std::max(last.to, group.to);
        last.members.insert(last.members.end(), group.members.begin(), group.members.end());
        continue;
      }
    }
    characters.push_back(std::move(group));
  }
  return characters;
}

}  // namespace

std::vector<SquareLine> layOutSquareCharacters(const Strokes& strokes) {
  std::vector<Box> boxes;
  std::vector<size_t> written;
  double size = 0;
  for (size_t i = 0; i < strokes.size(); ++i) {
    boxes.push_back(boundsOf(strokes[i]));
    if (strokes[i].empty()) continue;
    written.push_back(i);
    size = std::max({size, boxes.back().width(), boxes.back().height()});
  }
  std::vector<SquareLine> lines;
  for (const Span& row : spansAlong(written, boxes, true, size / 2)) {
    SquareLine line;
    for (Span& character : charactersOfLine(row, boxes)) {
      std::sort(character.members.begin(), character.members.end());
      SquareCharacter strokesOfCharacter;
      for (size_t index : character.members) strokesOfCharacter.push_back(strokes[index]);
      line.push_back(std::move(strokesOfCharacter));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace ink
