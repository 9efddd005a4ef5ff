/*
 * Builds ink that strains a recogniser by its amount, its shape or its numbers. scribble, hatched
 * and spiral make single shapes, and hostileInks arranges such shapes with bare points and extreme
 * values into named cases. Nothing here is random, so each case is the same on every call with the
 * same origin.
 */
#include "hostile_ink.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ink::testing {

namespace {

// Points every few units along the segment, its end included.
void lineTo(Stroke& stroke, const Point& to) {
  // Copied, because push_back moves the end of the stroke and may move its storage. An empty
  // stroke starts at the target itself and gets that one point.
  const Point from = stroke.empty() ? to : stroke.back();
  const int steps = std::max(1, static_cast<int>(std::hypot(to.x - from.x, to.y - from.y) / 4));
  for (int i = 1; i <= steps; ++i) stroke.push_back({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
}

Stroke spiral(double turns, double radius, Point centre) {
  Stroke stroke;
  // A hundred points a turn whatever the radius, so 60 turns make 6001 points, dense near the
  // centre and wider apart outside.
  const int points = static_cast<int>(turns * 100);
  for (int i = 0; i <= points; ++i) {
    const double a = 2 * M_PI * turns * i / points;
    const double r = radius * i / points;
    stroke.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return stroke;
}

}  // namespace

Stroke scribble(size_t lines, double width, double height, Point origin) {
  Stroke stroke{origin};
  for (size_t i = 1; i <= lines; ++i) {
    // Odd lines end at the right edge, even ones at the left. For 40 lines over 300 x 60, each
    // drops 1.5 and takes 75 points, 3001 with the origin.
    lineTo(stroke, {origin.x + (i % 2 ? width : 0), origin.y + height * static_cast<double>(i) / static_cast<double>(lines)});
  }
  return stroke;
}

Strokes hatched(Point from, double width, double height) {
  Strokes strokes;
  for (int i = 0; i < 8; ++i) {
    // Dividing by 7 puts the first and last of the eight lines on the edges of the box.
    strokes.push_back({{from.x, from.y + height * i / 7}, {from.x + width, from.y + height * i / 7}});
    strokes.push_back({{from.x + width * i / 7, from.y}, {from.x + width * i / 7, from.y + height}});
  }
  return strokes;
}

std::vector<HostileInk> hostileInks(Point origin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  const Point at = origin;
  std::vector<HostileInk> inks;

  inks.push_back({"Scribble40", {scribble(40, 300, 60, at)}});
  inks.push_back({"ScribbleSmall40", {scribble(40, 30, 20, at)}});
  {
    Strokes page;  // a page of 40 lines, each scribbled back and forth
    for (int line = 0; line < 40; ++line) page.push_back(scribble(30, 1000, 12, {at.x, at.y + line * 20.0}));
    inks.push_back({"PageOfScribbledLines", page});
  }
  inks.push_back({"Spiral", {spiral(60, 300, {at.x + 400, at.y + 400})}});
  {
    Strokes spirals;
    for (int i = 0; i < 20; ++i) spirals.push_back(spiral(8, 25, {at.x + 30 + 55.0 * i, at.y + 30}));
    inks.push_back({"RowOfSpirals", spirals});
  }
  {
    Strokes dashes;  // 10,000 short strokes over the page
    for (int i = 0; i < 10000; ++i) {
      // Each 5 x 3 dash has an 11 x 8 cell to itself, so no two touch.
      const Point p{at.x + (i % 100) * 11.0, at.y + (i / 100) * 8.0};
      dashes.push_back({p, {p.x + 5, p.y + 3}});
    }
    inks.push_back({"TenThousandStrokes", dashes});
  }
  {
    Strokes crowded;  // characters of as many strokes as any has, as many as are read
    for (int cell = 0; cell < 250; ++cell) {
      const Point corner{at.x + (cell % 25) * 45.0, at.y + (cell / 25) * 80.0};
      // Each scribble is 1 high but starts 0.8 below the last, so neighbours overlap; the 250
      // cells hold 10,000 strokes together.
      for (int s = 0; s < 40; ++s) crowded.push_back(scribble(6, 30, 1, {corner.x, corner.y + s * 0.8}));
    }
    inks.push_back({"CellsOfFortyScribbles", crowded});
  }
  inks.push_back({"TenThousandDotsAtOneSpot", Strokes(10000, Stroke{{at.x + 100, at.y + 100}})});
  inks.push_back({"OnePointRepeated", {Stroke(100000, {at.x + 50, at.y + 50})}});
  {
    // The width from -huge to huge is itself too large for a double and becomes infinite, so even
    // finite points can upset a bounding box.
    Strokes hugeInk{{{at.x, at.y}, {at.x + 50, at.y + 80}}, {{huge, huge}, {-huge, huge}}, {{1e300, -1e300}, {at.x, at.y}},
                    {{-huge, -huge}, {huge, huge}, {-huge, huge}}};
    inks.push_back({"HugeCoordinates", hugeInk});
  }
  {
    Strokes notNumbers{{{at.x, at.y}, {nan, at.y}, {at.x + 50, at.y + 80}},
                       {{inf, inf}, {-inf, at.y}},
                       {{nan, nan}},
                       {{at.x + 60, at.y}, {at.x + 60, inf}, {at.x + 60, at.y + 80}}};
    inks.push_back({"NonFiniteCoordinates", notNumbers});
  }
  // The 5 is finite, but its partner is not, so this stroke has no usable point either.
  inks.push_back({"OnlyNonFinite", {{{nan, nan}, {inf, -inf}}, {{nan, 5}}}, true});
  return inks;
}

}  // namespace ink::testing
