#pragma once
// What the engine accepts of the ink handed to it. Coordinates that are no numbers are dropped and
// coordinates beyond what ink packets carry (32-bit integers) are clamped, before any arithmetic, so
// that no length, square or scale overflows; ink past a size that recognition can read in a few
// seconds is refused whole.
#include <cstddef>

#include "ink_geometry.h"

namespace ink {

constexpr double kLargestCoordinate = 2147483647.0;
// A page full of handwriting has a few thousand strokes of some hundred points each.
constexpr size_t kMostStrokes = 20000;
constexpr size_t kMostPoints = 2000000;
// The Latin reader matches every stroke group against its templates in a few milliseconds: beyond
// this many strokes a page takes longer than anyone waits.
constexpr size_t kMostLatinStrokes = 6000;
// zinnia scores a character in one to two milliseconds, and half a millisecond more for each stroke
// of a character of many.
constexpr size_t kMostSquareCharacters = 4000;
constexpr size_t kMostSquareStrokes = 10000;

// The strokes with their non-finite points left out and every coordinate within
// ±kLargestCoordinate; strokes left without points stay, empty, so that the strokes keep their places.
Strokes boundedInk(const Strokes& strokes);

// Whether the ink is small enough to be read: at most kMostStrokes strokes and kMostPoints points.
bool isReadableAmount(const Strokes& strokes);

}  // namespace ink
