/*
 * Turns a text file into strokes, one line for each stroke, with its points written as x,y between
 * blanks. readInkFile() fetches the bytes within a size limit, and parseInk() cuts them into
 * lines, words and points. A failure carries its reason and no strokes, so half-read ink is not
 * returned.
 */
#include "inkfile.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <system_error>
#include <string>
#include <string_view>

#include "winsys/regular_file.h"

namespace {

// '\r' is a blank, so lines ending in "\r\n" read the same.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A whole number as C reads it ("nan" and "inf" too), in any locale.
bool parseNumber(std::string_view text, double& number) {
  // from_chars takes no leading plus, so "+5" is read as "5"; "+-5" keeps its plus and fails.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, number);
  // The whole word must be used up: "3px" fails, and so does a number out of range.
  return read.ec == std::errc() && read.ptr == end;
}

bool parsePoint(std::string_view word, QPointF& point) {
  const std::size_t comma = word.find(',');
  double x = 0;
  double y = 0;
  // A second comma lands in the y part, so "1,2,3" is refused.
  if (comma == std::string_view::npos || !parseNumber(word.substr(0, comma), x) || !parseNumber(word.substr(comma + 1), y))
    return false;
  point = QPointF(x, y);
  return true;
}

QString openFailure(winsys::ReadResult result) {
  switch (result) {
    case winsys::ReadResult::Missing: return QStringLiteral("no such file");
    case winsys::ReadResult::Refused: return QStringLiteral("not a regular file");
    case winsys::ReadResult::TooLarge: return QStringLiteral("larger than %1 bytes").arg(InkFile::kMostBytes);
    default: return QStringLiteral("cannot be read");
  }
}

// The strokes of the file's text, or the failure.
InkFile parseInk(std::string_view text) {
  InkFile ink;
  int points = 0;
  int lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    // The last line may lack its newline; find() then gives npos and the minimum is the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counts blank lines too, so a failure names the line as an editor shows it.
    ++lineNumber;
    QPolygonF stroke;
    for (std::size_t word = 0; word < line.size();) {
      while (word < line.size() && isBlank(line[word])) ++word;
      std::size_t wordEnd = word;
      while (wordEnd < line.size() && !isBlank(line[wordEnd])) ++wordEnd;
      // Only blanks were left; going on would refuse the line for an empty word.
      if (wordEnd == word) break;
      QPointF point;
      if (!parsePoint(line.substr(word, wordEnd - word), point))
        return InkFile{{}, QStringLiteral("no point x,y on line %1").arg(lineNumber)};
      // Counts over the whole file, not for each stroke.
      if (++points > InkFile::kMostPoints) return InkFile{{}, QStringLiteral("more than %1 points").arg(InkFile::kMostPoints)};
      stroke.append(point);
      word = wordEnd;
    }
    if (stroke.isEmpty()) continue;
    // Tested before appending, so exactly kMostStrokes strokes are still accepted.
    if (ink.strokes.size() == InkFile::kMostStrokes)
      return InkFile{{}, QStringLiteral("more than %1 strokes").arg(InkFile::kMostStrokes)};
    ink.strokes.append(stroke);
  }
  if (ink.strokes.isEmpty()) ink.failure = QStringLiteral("no ink in it");
  return ink;
}

}  // namespace

InkFile readInkFile(const QString& path) {
  std::string text;
  const winsys::ReadResult read = winsys::readRegularFile(QFile::encodeName(path).toStdString(), InkFile::kMostBytes, text);
  // Text is parsed only after a complete read.
  if (read != winsys::ReadResult::Read) return InkFile{{}, openFailure(read)};
  return parseInk(text);
}
