#pragma once
// Ink that no one writes on purpose but anyone can make: scribbles, spirals, heaps of strokes, one
// point over and over, coordinates at the ends of a double and no numbers at all. Each case lies in a
// page of about 1200 x 900 from origin, unless its point is to leave it.
#include <string>
#include <vector>

#include "ink_geometry.h"

namespace ink::testing {

struct HostileInk {
  std::string name;  // a test name: letters and digits only
  Strokes strokes;
  bool noNumbers = false;  // not one point of it is a pair of finite numbers: there is nothing to read
};

// One stroke going back and forth `lines` times across width, slowly down by height.
Stroke scribble(size_t lines, double width, double height, Point origin);

// Eight strokes across and eight down a box, crossing each other: a hatched square, one shape that no
// character of as many strokes fits.
Strokes hatched(Point from, double width, double height);

std::vector<HostileInk> hostileInks(Point origin = {40, 40});

}  // namespace ink::testing
