#include "stray_marks.h"

#include <algorithm>

namespace ink {

namespace {

constexpr double kMarkSide = 0.25;  // of the writing's typical height
constexpr double kFarAside = 2.0;   // blank beside a mark, in typical heights, beyond which it is stray

double typicalHeight(const std::vector<StrokeGroup>& lines, const std::vector<Box>& boxes) {
  std::vector<size_t> all;
  for (const StrokeGroup& line : lines) all.insert(all.end(), line.members.begin(), line.members.end());
  return typicalHeightOf(all, boxes);
}

}  // namespace

std::vector<StrokeGroup> withoutStrayMarks(std::vector<StrokeGroup> lines, const std::vector<Box>& boxes) {
  const double typical = typicalHeight(lines, boxes);
  const auto isMark = [&](size_t index) { return std::max(boxes[index].width(), boxes[index].height()) < kMarkSide * typical; };
  const auto allMarks = [&](const std::vector<size_t>& members) { return std::all_of(members.begin(), members.end(), isMark); };
  if (std::all_of(lines.begin(), lines.end(), [&](const StrokeGroup& line) { return allMarks(line.members); })) return lines;

  lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const StrokeGroup& line) { return allMarks(line.members); }), lines.end());
  for (StrokeGroup& line : lines) {
    const std::vector<StrokeGroup> columns = columnsOf(line.members, boxes);
    std::vector<size_t> kept;
    for (const StrokeGroup& column : columns) {
      bool near = !allMarks(column.members);
      for (const StrokeGroup& other : columns) {
        if (near) break;
        const double blank = std::max(other.from - column.to, column.from - other.to);
        near = !allMarks(other.members) && blank <= kFarAside * typical;
      }
      if (near) kept.insert(kept.end(), column.members.begin(), column.members.end());
    }
    std::sort(kept.begin(), kept.end());
    line.members = kept;
  }
  return lines;
}

}  // namespace ink
