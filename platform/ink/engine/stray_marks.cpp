#include "stray_marks.h"

#include <algorithm>
#include <cmath>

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

  // A row of marks alone near a line is kept (the dot of a semicolon written large); far from all, dropped.
  const auto farFromWriting = [&](const StrokeGroup& row) {
    for (const StrokeGroup& line : lines) {
      if (allMarks(line.members)) continue;
      if (std::max(line.from - row.to, row.from - line.to) <= kFarAside * typical) return false;
    }
    return true;
  };
  std::vector<StrokeGroup> kept;
  for (const StrokeGroup& line : lines) {
    if (!allMarks(line.members) || !farFromWriting(line)) kept.push_back(line);
  }
  lines = std::move(kept);
  for (StrokeGroup& line : lines) {
    if (allMarks(line.members)) continue;
    // Columns do not overlap: the nearest writing beside each lies at the last and next column that is
    // more than marks.
    const std::vector<StrokeGroup> columns = columnsOf(line.members, boxes);
    std::vector<double> blank(columns.size(), HUGE_VAL);
    for (size_t c = 0, writing = columns.size(); c < columns.size(); ++c) {
      if (!allMarks(columns[c].members)) writing = c;
      if (writing < columns.size()) blank[c] = columns[c].from - columns[writing].to;
    }
    for (size_t c = columns.size(), writing = columns.size(); c-- > 0;) {
      if (!allMarks(columns[c].members)) writing = c;
      if (writing < columns.size()) blank[c] = std::min(blank[c], columns[writing].from - columns[c].to);
    }
    std::vector<size_t> kept;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (blank[c] <= kFarAside * typical) kept.insert(kept.end(), columns[c].members.begin(), columns[c].members.end());
    }
    std::sort(kept.begin(), kept.end());
    line.members = kept;
  }
  return lines;
}

}  // namespace ink
