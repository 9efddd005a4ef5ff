#include "ink_layout.h"

#include <algorithm>
#include <functional>

namespace ink {

namespace {

// Groups the indices along one axis: sorted by their start, an index joins the group before it while
// its start lies within gap of the group's end.
std::vector<StrokeGroup> groupAlong(const std::vector<size_t>& indices, const std::vector<Box>& boxes,
                                    const std::function<double(const Box&)>& start,
                                    const std::function<double(const Box&)>& end, double gap) {
  std::vector<size_t> sorted = indices;
  std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return start(boxes[a]) < start(boxes[b]); });
  std::vector<StrokeGroup> groups;
  for (size_t index : sorted) {
    const Box& box = boxes[index];
    if (groups.empty() || start(box) - groups.back().to > gap) {
      groups.push_back({start(box), end(box), {}});
    }
    groups.back().to = std::max(groups.back().to, end(box));
    groups.back().members.push_back(index);
  }
  for (StrokeGroup& group : groups) std::sort(group.members.begin(), group.members.end());
  return groups;
}

}  // namespace

InkRows rowsOf(const Strokes& strokes) {
  InkRows rows;
  std::vector<size_t> written;
  double size = 0;
  for (size_t i = 0; i < strokes.size(); ++i) {
    rows.boxes.push_back(boundsOf(strokes[i]));
    if (strokes[i].empty()) continue;
    written.push_back(i);
    size = std::max({size, rows.boxes.back().width(), rows.boxes.back().height()});
  }
  const auto top = [](const Box& b) { return b.top; };
  const auto bottom = [](const Box& b) { return b.bottom; };
  rows.lines = groupAlong(written, rows.boxes, top, bottom, size / 2);
  return rows;
}

std::vector<StrokeGroup> columnsOf(const std::vector<size_t>& members, const std::vector<Box>& boxes) {
  const auto left = [](const Box& b) { return b.left; };
  const auto right = [](const Box& b) { return b.right; };
  return groupAlong(members, boxes, left, right, 0);
}

std::vector<Line> layOut(const Strokes& strokes) {
  const InkRows rows = rowsOf(strokes);
  std::vector<Line> lines;
  for (const StrokeGroup& row : rows.lines) {
    Line line;
    for (const StrokeGroup& column : columnsOf(row.members, rows.boxes)) {
      Character character;
      for (size_t index : column.members) character.push_back(strokes[index]);
      line.push_back(character);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ink
