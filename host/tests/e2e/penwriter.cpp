/*
 * Turns text into pen strokes that look handwritten. Glyphs are built once from straight lines and
 * elliptic arcs in a box one unit high, with some pieces joined so that the pen stays down between
 * them. The writer then looks up each character, scales, slants and jitters its points, rounds
 * them to whole coordinates and moves on to the right. All variation comes from one generator
 * seeded by the caller, so the same build repeats the same ink for the same input.
 */
#include "penwriter.h"

#include <QLineF>
#include <QMap>
#include <QPointF>
#include <QtMath>
#include <functional>
#include <random>

namespace pentest {
namespace {

// Between the letters of a word, in units of the letters' height.
constexpr double kLetterGap = 0.22;

// A glyph in a box one unit high (y down, baseline at 1, lower case from 0.45): its strokes as
// dense polylines, and its width.
struct Glyph {
  double width;
  QVector<QVector<QPointF>> strokes;
};

QVector<QPointF> line(QPointF a, QPointF b) {
  QVector<QPointF> points;
  // Steps are at most 0.04 of the glyph height, and both ends are included: a length of 0.7 gives
  // 17.5, so 18 steps and 19 points.
  const int steps = qMax(2, qCeil(QLineF(a, b).length() / 0.04));
  for (int i = 0; i <= steps; ++i) points << a + (b - a) * (double(i) / steps);
  return points;
}

// Elliptic arc from angle `from` to `to` (radians, screen orientation: negative turns go up from
// the right).
QVector<QPointF> arc(QPointF centre, double rx, double ry, double from, double to) {
  QVector<QPointF> points;
  // Angle times the larger radius is never less than the arc's true length, so the spacing stays
  // within 0.04 on flat ellipses too.
  const int steps = qMax(4, qCeil(std::abs(to - from) * qMax(rx, ry) / 0.04));
  for (int i = 0; i <= steps; ++i) {
    const double a = from + (to - from) * i / steps;
    points << centre + QPointF(rx * std::cos(a), ry * std::sin(a));
  }
  return points;
}

// Drops a point equal to the one before it, such as the corner two pieces share. Pieces that don't
// quite meet are bridged by a straight segment.
QVector<QPointF> joined(std::initializer_list<QVector<QPointF>> pieces) {
  QVector<QPointF> all;
  for (const auto& piece : pieces) {
    for (const QPointF& p : piece) {
      if (all.isEmpty() || all.last() != p) all << p;
    }
  }
  return all;
}

const QMap<QChar, Glyph>& glyphs() {
  static const QMap<QChar, Glyph> table = [] {
    QMap<QChar, Glyph> g;
    const double pi = M_PI;
    // Starts at the top and runs left and down; the extra 0.05 pi carries the pen past its
    // starting point, so the loop closes with an overlap.
    g['0'] = {0.75, {arc({0.38, 0.5}, 0.36, 0.5, -pi / 2, -pi / 2 - 2.05 * pi)}};
    g['1'] = {0.4, {joined({line({0.05, 0.2}, {0.3, 0.0}), line({0.3, 0.0}, {0.3, 1.0})})}};
    g['2'] = {0.8, {joined({arc({0.4, 0.28}, 0.36, 0.28, -pi * 0.95, pi * 0.2), line({0.69, 0.44}, {0.04, 1.0}),
                            line({0.04, 1.0}, {0.8, 1.0})})}};
    g['3'] = {0.75, {joined({arc({0.36, 0.25}, 0.32, 0.25, -pi * 0.9, pi * 0.5), arc({0.36, 0.74}, 0.36, 0.26,
                                                                                  -pi * 0.5, pi * 0.85)})}};
    g['4'] = {0.85, {joined({line({0.6, 0.0}, {0.02, 0.68}), line({0.02, 0.68}, {0.85, 0.68})}),
                     line({0.62, 0.25}, {0.62, 1.0})}};
    g['5'] = {0.75, {joined({line({0.7, 0.0}, {0.12, 0.0}), line({0.12, 0.0}, {0.08, 0.42}),
                             arc({0.38, 0.7}, 0.34, 0.3, -pi * 0.75, pi * 0.8)})}};
    g['6'] = {0.75, {joined({arc({0.45, 0.45}, 0.4, 0.45, -pi * 0.35, -pi), arc({0.4, 0.72}, 0.33, 0.28, pi, -pi)})}};
    g['7'] = {0.75, {joined({line({0.0, 0.0}, {0.75, 0.0}), line({0.75, 0.0}, {0.25, 1.0})})}};
    g['8'] = {0.7, {joined({arc({0.35, 0.24}, 0.26, 0.24, 0, -2 * pi), arc({0.35, 0.74}, 0.33, 0.26, 0, 2 * pi)})}};
    g['9'] = {0.7, {joined({arc({0.35, 0.28}, 0.3, 0.28, 0, -2 * pi), line({0.65, 0.28}, {0.6, 1.0})})}};
    g['H'] = {0.8, {line({0.05, 0.0}, {0.05, 1.0}), line({0.75, 0.0}, {0.75, 1.0}), line({0.05, 0.5}, {0.75, 0.5})}};
    g['e'] = {0.62, {joined({line({0.03, 0.74}, {0.6, 0.74}), arc({0.31, 0.74}, 0.29, 0.26, 0, -1.75 * pi)})}};
    g['l'] = {0.1, {line({0.05, 0.0}, {0.05, 1.0})}};
    g['o'] = {0.6, {arc({0.3, 0.73}, 0.28, 0.27, -pi / 2, -pi / 2 - 2.05 * pi)}};
    return g;
  }();
  return table;
}

}  // namespace

QVector<PenStroke> writeByHand(const QString& text, const Handwriting& hand) {
  std::mt19937 random(hand.seed);
  auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  QVector<PenStroke> strokes;
  // A writer keeps one slant through a word, give or take a little per letter; it leans right
  // more often than left.
  const double writerSlant = uniform(-0.15, 0.3);
  double x = hand.origin.x();
  for (const QChar c : text) {
    const auto found = glyphs().constFind(c);
    // Drawn before the lookup, so even a character without a glyph uses up one random number.
    // Adding or reordering draws changes all ink after that point for a given seed.
    const double size = hand.capHeight * uniform(0.9, 1.1);
    if (found == glyphs().constEnd()) {
      x += 0.6 * hand.capHeight;
      continue;
    }
    const double slant = writerSlant + uniform(-0.04, 0.04);
    const double baseline = hand.origin.y() + hand.capHeight + uniform(-4, 4);
    for (const QVector<QPointF>& unit : found->strokes) {
      PenStroke stroke;
      for (const QPointF& p : unit) {
        // The slant is nothing at the baseline and greatest at the top: with size 100 and slant
        // 0.2, a point at y 0 moves 20 to the right.
        const double px = x + (p.x() + slant * (1 - p.y())) * size + uniform(-0.8, 0.8);
        const double py = baseline - (1 - p.y()) * size + uniform(-0.8, 0.8);
        const QPoint point(qRound(px), qRound(py));
        // Neighbours can round to the same whole point, above all in small writing; only the first
        // is kept.
        if (stroke.isEmpty() || stroke.last() != point) stroke << point;
      }
      strokes << stroke;
    }
    x += (found->width + kLetterGap) * size;
  }
  return strokes;
}

}  // namespace pentest
