/*
 * Turns the path notation into strokes made of closely spaced points. The parser reads one command
 * at a time and hands its numbers to lineTo, curveTo or arc, which append to the last stroke.
 * Lines and curves start from that stroke's last point, so they need an open stroke; an arc can
 * begin one itself. Malformed input throws, and no partial result is returned.
 */
#include "stroke_paths.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ink {

namespace {

constexpr double kLineStep = 0.04;   // points of a straight line, in line units
constexpr double kAngleStep = 10;    // points of an arc, in degrees
constexpr double kDotRadius = 0.015;

// The start is already in the stroke, so only later points are added: a length of 0.5 gives 13
// equal pieces. A line of no length still adds one point.
void lineTo(Stroke& stroke, Point to) {
  const Point from = stroke.back();
  const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / kLineStep)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    stroke.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
  }
}

// Cubic Bézier in 16 equal steps of t, whatever its length; the last step has t = 1 and lands on
// the end point.
void curveTo(Stroke& stroke, Point c1, Point c2, Point to) {
  const Point from = stroke.back();
  constexpr int kSteps = 16;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    stroke.push_back({a * from.x + b * c1.x + c * c2.x + d * to.x, a * from.y + b * c1.y + c * c2.y + d * to.y});
  }
}

// Angles may run either way, as only the count of steps takes the absolute difference. From 0 to
// 360 there are 36 steps, so an empty stroke gets 37 points and closes on itself. A stroke with
// points is first joined to the arc's start by a straight line.
void arc(Stroke& stroke, double cx, double cy, double rx, double ry, double a0, double a1) {
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / kAngleStep)));
  for (int i = 0; i <= steps; ++i) {
    const double angle = (a0 + (a1 - a0) * i / steps) * M_PI / 180;
    const Point p{cx + rx * std::cos(angle), cy + ry * std::sin(angle)};
    if (i == 0 && !stroke.empty()) {
      lineTo(stroke, p);
    } else {
      stroke.push_back(p);
    }
  }
}

}  // namespace

Strokes parseStrokePath(std::string_view path) {
  std::istringstream in{std::string(path)};
  Strokes strokes;
  bool open = false;  // the last stroke takes further lines
  const auto number = [&in, path] {
    double value = 0;
    if (!(in >> value)) throw std::invalid_argument("stroke path: number expected in \"" + std::string(path) + "\"");
    return value;
  };
  const auto point = [&number] {
    const double x = number();
    return Point{x, number()};
  };
  const auto requireOpen = [&] {
    if (!open) throw std::invalid_argument("stroke path: no stroke begun in \"" + std::string(path) + "\"");
  };
  std::string command;
  while (in >> command) {
    if (command == "M") {
      strokes.push_back({point()});
      open = true;
    } else if (command == "L") {
      requireOpen();
      lineTo(strokes.back(), point());
      while (in >> std::ws && in.peek() != EOF && !std::isalpha(in.peek())) lineTo(strokes.back(), point());
    } else if (command == "C") {
      requireOpen();
      const Point c1 = point(), c2 = point();
      curveTo(strokes.back(), c1, c2, point());
    } else if (command == "A") {
      if (!open) strokes.emplace_back();
      open = true;
      // Read in separate declarators to fix their order; among a call's arguments the order would
      // be unspecified.
      const double cx = number(), cy = number(), rx = number(), ry = number(), a0 = number();
      arc(strokes.back(), cx, cy, rx, ry, a0, number());
    } else if (command == "D") {
      const Point centre = point();
      strokes.emplace_back();
      arc(strokes.back(), centre.x, centre.y, kDotRadius, kDotRadius, 0, 360);
      // After a dot, L and C throw until M or A begins another stroke.
      open = false;
    } else {
      throw std::invalid_argument("stroke path: unknown command " + command);
    }
  }
  return strokes;
}

}  // namespace ink
