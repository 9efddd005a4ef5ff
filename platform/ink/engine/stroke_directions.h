#pragma once
// Which way the pen runs where: the ink's length in each of four directions (across, down and the two
// diagonals, either way along) in each part of a 4 by 4 grid over the character. Point clouds see where
// ink lies but not how it runs, so they take a straight stem for a round side (B for 8, D for O) and a
// sharp corner for a curve (Z for 2, 5 for S); these counts tell them apart.
#include <array>

#include "ink_geometry.h"

namespace ink {

constexpr int kDirectionZones = 4;
constexpr int kDirections = 4;

struct StrokeDirections {
  std::array<double, kDirectionZones * kDirectionZones * kDirections> share{};  // adds up to one
  double length = 0;  // of the ink followed in steps (its tremble smoothed away), in larger sides of the character
};

StrokeDirections strokeDirectionsOf(const Strokes& strokes);

// How differently two characters run: from 0 (the same) to 2 (nothing alike).
double directionDifference(const StrokeDirections& a, const StrokeDirections& b);

}  // namespace ink
