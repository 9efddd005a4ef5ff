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
  for (const Group& row : groupAlong(written, boxes, top, bottom, size / 2)) {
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
