/*
 * Reads lines in parallel, each first as a whole, then through partialReading if that gives
 * nothing. Lines still without a reading get an empty one, unless the whole page failed.
 */
#include "line_fallback.h"

#include <algorithm>
#include <numeric>

#include "side_by_side.h"

namespace ink {

namespace {

// What a group left unread adds to a reading's cost: more than any character read.
constexpr double kUnreadGroup = 1.0;

std::vector<LineReading> partialReading(const Line& line, double slantPenalty, size_t limit) {
  Line readable;
  std::vector<size_t> unread;
  for (size_t g = 0; g < line.size(); ++g) {
    // Each group is tried as a line of its own; one reading is enough to keep it.
    if (readLatinLine({line[g]}, slantPenalty, 1).empty()) {
      unread.push_back(g);
    } else {
      readable.push_back(line[g]);
    }
  }
  std::vector<LineReading> readings = readable.empty() ? std::vector<LineReading>{} : readLatinLine(readable, slantPenalty, limit);
  for (LineReading& reading : readings) {
    reading.cost += kUnreadGroup * static_cast<double>(unread.size());
    // Indices count the original line's groups: if only group 1 of three fails, this is {1} and
    // the cost rises by 1.0.
    reading.unreadGroups = unread;
  }
  return readings;
}

}  // namespace

std::vector<std::vector<LineReading>> readLatinLines(const std::vector<Line>& lines, double slantPenalty, size_t limit) {
  std::vector<std::vector<LineReading>> perLine(lines.size());
  // Each task writes only its own presized slot, so results keep the order of the lines.
  sharedWorkers().run(lines.size(), [&](size_t l) {
    perLine[l] = readLatinLine(lines[l], slantPenalty, limit);
    if (perLine[l].empty()) perLine[l] = partialReading(lines[l], slantPenalty, limit);
  });
  const bool anyRead = std::any_of(perLine.begin(), perLine.end(), [](const std::vector<LineReading>& readings) { return !readings.empty(); });
  if (!anyRead) return {};
  for (size_t l = 0; l < lines.size(); ++l) {
    if (perLine[l].empty()) {
      std::vector<size_t> all(lines[l].size());
      std::iota(all.begin(), all.end(), size_t{0});
      // Three unreadable groups give empty text, cost 3.0 and indices {0, 1, 2}.
      perLine[l].push_back({u"", kUnreadGroup * static_cast<double>(lines[l].size()), std::move(all)});
    }
  }
  return perLine;
}

}  // namespace ink
