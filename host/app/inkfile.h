#pragma once
// The ink file of the script's ink command: one stroke per line, its points "x,y" (page units)
// separated by blanks; blank lines hold no stroke. Numbers as C reads them, so "nan" and "inf" too:
// ink as no pen would make it. Only a regular file is read, and only up to the bounds, so that a pipe
// or a device never holds the board up and no file takes more memory than the bounds allow.
#include <QList>
#include <QPolygonF>
#include <QString>
#include <cstddef>

struct InkFile {
  static constexpr std::size_t kMostBytes = 64 << 20;
  static constexpr int kMostStrokes = 20000;
  static constexpr int kMostPoints = 2000000;

  QList<QPolygonF> strokes;
  QString failure;  // why no ink was taken from the file; empty when strokes were read
};

InkFile readInkFile(const QString& path);
