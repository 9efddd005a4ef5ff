#include "line_fallback.h"

#include <algorithm>

#include "side_by_side.h"

namespace ink {

namespace {

// What a group left unread adds to a reading's cost: more than any character read.
constexpr double kUnreadGroup = 1.0;

std::vector<LineReading> partialReading(const Line& line, double slantPenalty, size_t limit) {
  Line readable;
  double unread = 0;
  for (const Strokes& group : line) {
    if (readLatinLine({group}, slantPenalty, 1).empty()) {
      unread += kUnreadGroup;
    } else {
      readable.push_back(group);
    }
  }
  std::vector<LineReading> readings = readable.empty() ? std::vector<LineReading>{} : readLatinLine(readable, slantPenalty, limit);
  for (LineReading& reading : readings) reading.cost += unread;
  return readings;
}

}  // namespace

std::vector<std::vector<LineReading>> readLatinLines(const std::vector<Line>& lines, double slantPenalty, size_t limit) {
  std::vector<std::vector<LineReading>> perLine(lines.size());
  sharedWorkers().run(lines.size(), [&](size_t l) {
    perLine[l] = readLatinLine(lines[l], slantPenalty, limit);
    if (perLine[l].empty()) perLine[l] = partialReading(lines[l], slantPenalty, limit);
  });
  const bool anyRead = std::any_of(perLine.begin(), perLine.end(), [](const std::vector<LineReading>& readings) { return !readings.empty(); });
  if (!anyRead) return {};
  for (size_t l = 0; l < lines.size(); ++l) {
    if (perLine[l].empty()) perLine[l].push_back({u"", kUnreadGroup * static_cast<double>(lines[l].size())});
  }
  return perLine;
}

}  // namespace ink
