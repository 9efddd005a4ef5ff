#include "line_bands.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ink {

namespace {

// A row up to this many typical heights tall is one line however its ink lies (a capital with a
// descender beside it is under 1.5).
constexpr double kOneLine = 1.6;
// The row is seen through cells of these shares of the typical height, at most so many across and down.
constexpr double kCellHeight = 0.1;
constexpr double kCellWidth = 0.2;
constexpr long kMostCells = 1000;
constexpr double kMostSteps = 256;  // marked along one segment: handwriting samples its strokes densely
// Between two lines the ink covers less than this share of the width it covers in the sparser of the
// two lines, and a line is at least this many typical heights high.
constexpr double kValley = 0.35;
constexpr double kLowestLine = 0.4;
constexpr double kLetterHeight = 0.5;  // a band holds a stroke this high, or it is marks only
constexpr double kFlatShare = 0.5;

// Where the row's strokes reach left and right.
std::pair<double, double> widthOf(const StrokeGroup& row, const std::vector<Box>& boxes) {
  double left = boxes[row.members.front()].left, right = left;
  for (size_t index : row.members) {
    left = std::min(left, boxes[index].left);
    right = std::max(right, boxes[index].right);
  }
  return {left, right};
}

// For each cell row (top down), how many cell columns hold ink.
std::vector<int> coverageOf(const StrokeGroup& row, const std::vector<Box>& boxes, const Strokes& strokes, double cellHeight,
                            double cellWidth) {
  const auto [left, right] = widthOf(row, boxes);
  const long down = std::lround((row.to - row.from) / cellHeight) + 1, across = std::lround((right - left) / cellWidth) + 1;
  std::vector<std::vector<bool>> inked(static_cast<size_t>(down), std::vector<bool>(static_cast<size_t>(across), false));
  const auto mark = [&](const Point& p) {
    const long y = std::clamp(std::lround((p.y - row.from) / cellHeight), 0L, down - 1);
    const long x = std::clamp(std::lround((p.x - left) / cellWidth), 0L, across - 1);
    inked[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
  };
  for (size_t index : row.members) {
    const Stroke& stroke = strokes[index];
    for (size_t i = 0; i < stroke.size(); ++i) {
      mark(stroke[i]);
      if (i == 0) continue;
      const Point a = stroke[i - 1], b = stroke[i];
      const double steps = std::ceil(std::max(std::fabs(b.x - a.x) / cellWidth, std::fabs(b.y - a.y) / cellHeight) * 2);
      const long n = static_cast<long>(std::min(steps, kMostSteps));
      for (long k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        mark({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
  }
  std::vector<int> coverage(static_cast<size_t>(down), 0);
  for (size_t y = 0; y < coverage.size(); ++y) coverage[y] = static_cast<int>(std::count(inked[y].begin(), inked[y].end(), true));
  return coverage;
}

// The cell rows to cut at, top down: where the ink covers far less than in the densest rows of the band
// above (since the last cut) and of the band below, the least covered row (the middle one of a tie).
// A band lower than a line's small letters (the bars of a T, quotes above small letters) is no line.
std::vector<size_t> valleysOf(const std::vector<int>& coverage, size_t lowestBand) {
  std::vector<size_t> cuts;
  size_t bandStart = 0;
  int above = 0;       // the densest row of the band above
  int low = -1;        // the least covered row since then, first and last
  size_t lowFirst = 0, lowLast = 0;
  for (size_t y = 0; y < coverage.size(); ++y) {
    const int c = coverage[y];
    if (low >= 0 && low < kValley * std::min(above, c) && (lowFirst + lowLast) / 2 >= bandStart + lowestBand) {
      const size_t cut = (lowFirst + lowLast) / 2;
      cuts.push_back(cut);
      bandStart = cut;
      above = c;
      low = -1;
      continue;
    }
    if (c >= above) {
      above = c;
      low = -1;
    } else if (low < 0 || c < low) {
      low = c;
      lowFirst = lowLast = y;
    } else if (c == low && lowLast + 1 == y) {
      lowLast = y;
    }
  }
  if (!cuts.empty() && coverage.size() - cuts.back() < lowestBand) cuts.pop_back();
  return cuts;
}

// A band without a letter in it (quotes above small letters, the dots of a colon) joins the nearer band
// beside it.
std::vector<StrokeGroup> withMarkBandsJoined(std::vector<StrokeGroup> bands, const std::vector<Box>& boxes, double typical) {
  const auto hasLetter = [&](const StrokeGroup& band) {
    return std::any_of(band.members.begin(), band.members.end(), [&](size_t index) { return boxes[index].height() >= kLetterHeight * typical; });
  };
  for (size_t b = 0; b < bands.size() && bands.size() > 1;) {
    if (hasLetter(bands[b])) {
      ++b;
      continue;
    }
    const double above = b > 0 ? bands[b].from - bands[b - 1].to : HUGE_VAL;
    const double below = b + 1 < bands.size() ? bands[b + 1].from - bands[b].to : HUGE_VAL;
    StrokeGroup& into = bands[above <= below ? b - 1 : b + 1];
    into.from = std::min(into.from, bands[b].from);
    into.to = std::max(into.to, bands[b].to);
    into.members.insert(into.members.end(), bands[b].members.begin(), bands[b].members.end());
    std::sort(into.members.begin(), into.members.end());
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(b));
  }
  return bands;
}

// The size of the row's letters: the typical height of its strokes, but for rows of flat strokes (the
// bars of an =, dashes) half their typical width.
double letterSizeOf(const StrokeGroup& row, const std::vector<Box>& boxes) {
  std::vector<double> widths;
  for (size_t index : row.members) widths.push_back(boxes[index].width());
  std::sort(widths.begin(), widths.end());
  const double width = widths[std::min(widths.size() - 1, widths.size() * 3 / 4)];
  return std::max(typicalHeightOf(row.members, boxes), kFlatShare * width);
}

}  // namespace

std::vector<StrokeGroup> linesOfRow(const StrokeGroup& row, const std::vector<Box>& boxes, const Strokes& strokes) {
  const double typical = letterSizeOf(row, boxes);
  if (!(typical > 0) || row.to - row.from <= kOneLine * typical) return {row};
  const auto [left, right] = widthOf(row, boxes);
  const double cellHeight = std::max(kCellHeight * typical, (row.to - row.from) / kMostCells);
  const double cellWidth = std::max(kCellWidth * typical, (right - left) / kMostCells);
  const auto lowestBand = static_cast<size_t>(std::ceil(kLowestLine * typical / cellHeight));
  const std::vector<size_t> valleys = valleysOf(coverageOf(row, boxes, strokes, cellHeight, cellWidth), lowestBand);
  if (valleys.empty()) return {row};
  std::vector<double> cuts;
  for (size_t valley : valleys) cuts.push_back(row.from + static_cast<double>(valley) * cellHeight);

  std::vector<StrokeGroup> lines(cuts.size() + 1);
  for (size_t index : row.members) {
    const Box& box = boxes[index];
    size_t best = 0;
    double most = -1;
    for (size_t band = 0; band < lines.size(); ++band) {
      const double top = band == 0 ? row.from : cuts[band - 1], bottom = band < cuts.size() ? cuts[band] : row.to;
      const double inside = std::min(box.bottom, bottom) - std::max(box.top, top);
      if (inside > most) {
        most = inside;
        best = band;
      }
    }
    StrokeGroup& line = lines[best];
    line.from = line.members.empty() ? box.top : std::min(line.from, box.top);
    line.to = line.members.empty() ? box.bottom : std::max(line.to, box.bottom);
    line.members.push_back(index);
  }
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const StrokeGroup& line) { return line.members.empty(); }), lines.end());
  return withMarkBandsJoined(std::move(lines), boxes, typical);
}

}  // namespace ink
