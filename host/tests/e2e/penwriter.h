#pragma once
// Writes text as a hand does, for tests that drive a real pointer: every character as the strokes
// a person makes with a pen (their own shapes, not any recognizer's), each with its own slant, size,
// baseline and tremor, side by side from left to right.
#include <QPoint>
#include <QString>
#include <QVector>

namespace pentest {

using PenStroke = QVector<QPoint>;

struct Handwriting {
  int capHeight = 90;         // pixels
  QPoint origin{0, 0};        // top left of the first character
  unsigned seed = 1;
};

// Strokes of the text in pixels, in writing order; characters that the writer does not know are
// left as gaps. Written: 0-9 capital H and lower-case e, l, o.
QVector<PenStroke> writeByHand(const QString& text, const Handwriting& hand);

}  // namespace pentest
