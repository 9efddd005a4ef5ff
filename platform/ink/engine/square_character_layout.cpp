#include "square_character_layout.h"

#include <algorithm>

#include "ink_layout.h"

namespace ink {

namespace {

// Groups closer than this part of the line's height may be parts of one character ...
constexpr double kJoiningGap = 0.4;
// ... as long as the character stays within this part of the line's height in width: wide and flat
// characters (八, 心, 四) reach 1.5; two characters side by side are twice as wide as high.
constexpr double kWidestCharacter = 1.6;

std::vector<StrokeGroup> charactersOfLine(const StrokeGroup& line, const std::vector<Box>& boxes) {
  const double height = line.to - line.from;
  std::vector<StrokeGroup> characters;
  for (StrokeGroup& group : columnsOf(line.members, boxes)) {
    if (!characters.empty()) {
      StrokeGroup& last = characters.back();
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
  const InkRows rows = rowsOf(strokes);
  std::vector<SquareLine> lines;
  for (const StrokeGroup& row : rows.lines) {
    SquareLine line;
    for (StrokeGroup& character : charactersOfLine(row, rows.boxes)) {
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
