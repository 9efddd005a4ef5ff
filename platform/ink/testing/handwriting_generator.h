#pragma once
// Human-like Latin handwriting for tests and benchmarks. Its letter shapes are its own (drawn apart from
// the recogniser's templates, with other allographs), and every character is varied as people vary
// them: proportions, a gentle warp, start point of closed strokes, direction and order of strokes, the
// slant of the line, size, position and a shaky hand, optionally as a mouse reports it.
#include <cstdint>
#include <random>
#include <string>

#include "ink_geometry.h"

namespace ink::testing {

struct WritingStyle {
  double size = 100;          // height of a capital, in pixels
  double slantDegrees = 0;    // positive: leaning right
  double variation = 1;       // 0: every character neat as drawn, 1: varied as people write
  bool mouse = false;         // integer points about every two pixels, as pointer events give them
  bool joined = false;        // the letters of a word written without lifting the pen, tied by ligatures
  double letterGap = -1;      // blank between the letters of a word, in capital heights; negative: the
                              // hand's own (0.12-0.27), a little uneven either way
  // A careless hand: the strokes after a character's first one stand off from it (a bowl that misses
  // its stem, a bar apart from it) by up to this share of the character's width, ...
  double detached = 0;
  double turnDegrees = 0;     // ... each character turned by up to this either way,
  double aspectSpread = 0;    // its width varied by up to this share either way against its height,
  double jitter = 0;          // and its points shaken by this share of the size (on top of the tremble)
};

class HandwritingGenerator {
public:
  explicit HandwritingGenerator(std::uint32_t seed) : random_(seed) {}

  // Digits, capitals, small letters and . , ; : ? ! - + = ( ) / ' " @ &.
  static const std::u16string& latinCharacters();

  // The character as it usually stands in text, among others of its kind: a digit between 0s, a capital
  // between Hs, a small letter between ns, a full stop after a word and before the next, a bracket
  // beside what it encloses.
  static std::u16string amongItsKind(char16_t c);

  // Sizes from 20 to 300 px, slants from -30 to 30 degrees, full variation.
  WritingStyle randomStyle();
  // A random style written carelessly: strokes standing off by up to a quarter of the width, turned by
  // up to 5 degrees, width 0.8-1.2 of the usual, shaken.
  WritingStyle carelessStyle();

  // The text on one line whose capitals' tops are at origin.y, beginning at origin.x; a blank leaves
  // a word gap. Characters it cannot write are left out. Written joined, each letter's last stroke runs
  // on into the next letter's first (dots of i and j, crossings of t stay apart) through a ligature that
  // swings down toward the baseline, as a person writes without lifting the pen.
  Strokes writeLine(const std::u16string& text, const WritingStyle& style, Point origin = {40, 40});

private:
  Strokes character(char16_t c, const WritingStyle& style);
  void carelessly(Strokes& strokes, const WritingStyle& style);
  Stroke ligature(const Point& from, const Point& to, double baseline, double size);
  Stroke drawn(const Stroke& stroke, const WritingStyle& style, int letters, std::normal_distribution<double>& tremble);
  double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }

  std::mt19937 random_;
};

}  // namespace ink::testing
