#include "ink_layout.h"

#include <algorithm>
#include <functional>

#include "line_bands.h"
#include "stray_marks.h"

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

// A row of marks only (the apostrophe and quotes above small letters, a dot below) lies closer to its
// line than lines lie to each other, but farther than half the writing's size: it joins the nearest
// row when its strokes are narrow and short beside that row's height, stand within its width, and the
// blank between them is less than that height.
std::vector<StrokeGroup> withMarkRowsJoined(std::vector<StrokeGroup> rows, const std::vector<Box>& boxes) {
  constexpr double kMarkWidth = 0.25;   // of the line's height
  constexpr double kMarkHeight = 0.6;
  const auto spanOf = [&](const StrokeGroup& row) {
    Box span{boxes[row.members.front()].left, row.from, boxes[row.members.front()].right, row.to};
    for (size_t index : row.members) {
      span.left = std::min(span.left, boxes[index].left);
      span.right = std::max(span.right, boxes[index].right);
    }
    return span;
  };
  // The blank between row r and the other row when r's strokes are marks beside it; none otherwise.
  const auto gapAsMarks = [&](size_t r, size_t other) {
    const Box line = spanOf(rows[other]), marks = spanOf(rows[r]);
    const double height = line.height();
    for (size_t index : rows[r].members) {
      if (boxes[index].width() >= kMarkWidth * height || boxes[index].height() >= kMarkHeight * height) return -1.0;
    }
    if (marks.left < line.left - height || marks.right > line.right + height) return -1.0;
    const double gap = std::max(line.top - marks.bottom, marks.top - line.bottom);
    return gap < height ? gap : -1.0;
  };
  for (size_t r = 0; r < rows.size() && rows.size() > 1;) {
    const double above = r > 0 ? gapAsMarks(r, r - 1) : -1, below = r + 1 < rows.size() ? gapAsMarks(r, r + 1) : -1;
    if (above < 0 && below < 0) {
      ++r;
      continue;
    }
    StrokeGroup& joined = rows[below < 0 || (above >= 0 && above <= below) ? r - 1 : r + 1];
    joined.from = std::min(joined.from, rows[r].from);
    joined.to = std::max(joined.to, rows[r].to);
    joined.members.insert(joined.members.end(), rows[r].members.begin(), rows[r].members.end());
    std::sort(joined.members.begin(), joined.members.end());
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
    r = 0;
  }
  return rows;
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

double typicalHeightOf(const std::vector<size_t>& members, const std::vector<Box>& boxes) {
  std::vector<double> heights;
  for (size_t index : members) heights.push_back(boxes[index].height());
  if (heights.empty()) return 0;
  std::sort(heights.begin(), heights.end());
  return heights[std::min(heights.size() - 1, heights.size() * 3 / 4)];
}

std::vector<StrokeGroup> columnsOf(const std::vector<size_t>& members, const std::vector<Box>& boxes) {
  const auto left = [](const Box& b) { return b.left; };
  const auto right = [](const Box& b) { return b.right; };
  return groupAlong(members, boxes, left, right, 0);
}

std::vector<LineIndices> layOutIndices(const Strokes& strokes) {
  const InkRows rows = rowsOf(strokes);
  std::vector<StrokeGroup> split;
  for (const StrokeGroup& row : rows.lines) {
    for (StrokeGroup& line : linesOfRow(row, rows.boxes, strokes)) split.push_back(std::move(line));
  }
  std::vector<LineIndices> lines;
  for (const StrokeGroup& row : withoutStrayMarks(withMarkRowsJoined(split, rows.boxes), rows.boxes)) {
    LineIndices line;
    for (const StrokeGroup& column : columnsOf(row.members, rows.boxes)) line.push_back(column.members);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<Line> linesOf(const std::vector<LineIndices>& layout, const Strokes& strokes) {
  std::vector<Line> lines;
  for (const LineIndices& indices : layout) {
    Line line;
    for (const std::vector<size_t>& column : indices) {
      Character character;
      for (size_t index : column) character.push_back(strokes[index]);
      line.push_back(std::move(character));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<Line> layOut(const Strokes& strokes) { return linesOf(layOutIndices(strokes), strokes); }

}  // namespace ink
