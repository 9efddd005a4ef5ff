#include "ink_layout.h"

#include <algorithm>
#include <functional>

namespace ink {

namespace {

struct Group {
  double from = 0;
  double to = 0;
  std::vector<size_t> members;  // stroke indices
};

// Groups the indices along one axis: sorted by their start, an index joins the group before it while
// its start lies within gap of the group's end.
std::vector<Group> groupAlong(const std::vector<size_t>& indices, const std::vector<Box>& boxes,
                              const std::function<double(const Box&)>& start,
                              const std::function<double(const Box&)>& end, double gap) {
  std::vector<size_t> sorted = indices;
  std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return start(boxes[a]) < start(boxes[b]); });
  std::vector<Group> groups;
  for (size_t index : sorted) {
    const Box& box = boxes[index];
    if (groups.empty() || start(box) - groups.back().to > gap) {
      groups.push_back({start(box), end(box), {}});
    }
    groups.back().to = std::max(groups.back().to, end(box));
    groups.back().members.push_back(index);
  }
  for (Group& group : groups) std::sort(group.members.begin(), group.members.end());
  return groups;
}

// A row of marks only (the apostrophe and quotes above small letters, a dot below) lies closer to its
// line than lines lie to each other, but farther than half the writing's size: it joins the nearest
// row when its strokes are narrow and short beside that row's height, stand within its width, and the
// blank between them is less than that height.
std::vector<Group> withMarkRowsJoined(std::vector<Group> rows, const std::vector<Box>& boxes) {
  constexpr double kMarkWidth = 0.25;   // of the line's height
  constexpr double kMarkHeight = 0.6;
  const auto spanOf = [&](const Group& row) {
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
    Group& joined = rows[below < 0 || (above >= 0 && above <= below) ? r - 1 : r + 1];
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

std::vector<Line> layOut(const Strokes& strokes) {
  std::vector<Box> boxes;
  std::vector<size_t> written;
  double size = 0;
  for (size_t i = 0; i < strokes.size(); ++i) {
    boxes.push_back(boundsOf(strokes[i]));
    if (strokes[i].empty()) continue;
    written.push_back(i);
    size = std::max({size, boxes.back().width(), boxes.back().height()});
  }
  std::vector<Line> lines;
  const auto top = [](const Box& b) { return b.top; };
  const auto bottom = [](const Box& b) { return b.bottom; };
  const auto left = [](const Box& b) { return b.left; };
  const auto right = [](const Box& b) { return b.right; };
  for (const Group& row : withMarkRowsJoined(groupAlong(written, boxes, top, bottom, size / 2), boxes)) {
    Line line;
    for (const Group& column : groupAlong(row.members, boxes, left, right, 0)) {
      Character character;
      for (size_t index : column.members) character.push_back(strokes[index]);
      line.push_back(character);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ink
