/*
 * Turns text into pen strokes that vary from one writing to the next, yet repeat for the same seed
 * and the same calls. writeLine passes each character to character, which picks a path from
 * shapes, warps it in line units (capital top at 0, baseline at 1) and hands it to carelessly;
 * writeLine then scales, slants and places it, and drawn adds the shake. In joined writing a
 * word's strokes are held back and tied by ligature before drawn sees them. The random choices
 * share one random_, so adding, dropping or moving a draw can change all the ink after it.
 */
#include "handwriting_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "stroke_paths.h"

namespace ink::testing {

namespace {

// The generator's own hand, in line units (see stroke_paths.h): other proportions, start points and
// allographs than the recogniser's templates.
const std::multimap<char16_t, const char*>& shapes() {
  // Entries under the same key are allographs, and character picks among them with equal chance:
  // each of the three 4s comes up a third of the time, and a repeated entry would come up more
  // often.
  static const std::multimap<char16_t, const char*> table = {
      {u'0', "A .28 .5 .28 .5 300 660"},
      {u'0', "A .3 .5 .27 .5 250 -110"},
      {u'1', "M .1 .25 L .32 0 L .32 1"},
      {u'1', "M .3 0 L .26 1"},
      {u'1', "M .12 .18 L .3 0 L .3 1 M .1 1 L .5 1"},
      {u'2', "M .05 .22 C .1 -.05 .55 -.05 .55 .25 C .55 .45 .25 .7 .03 1 L .6 1"},
      {u'2', "M .08 .15 C .2 -.05 .62 0 .52 .3 C .45 .55 .1 .8 .02 1 M .02 1 L .62 1"},
      {u'3', "M .05 .1 C .2 -.05 .55 -.02 .52 .22 C .5 .4 .3 .45 .25 .47 C .5 .47 .6 .65 .55 .8 C .5 1 .15 1.02 .03 .88"},
      {u'3', "M .05 .05 L .55 .05 L .28 .42 C .5 .4 .62 .6 .56 .8 C .48 1 .15 1 .02 .9"},
      {u'4', "M .42 0 L .02 .68 L .62 .68 M .45 .25 L .45 1"},
      {u'4', "M .08 0 L .05 .55 L .6 .55 M .45 0 L .45 1"},
      {u'4', "M .45 1 L .45 0 L .02 .66 L .62 .66"},
      {u'5', "M .55 .02 L .12 .02 L .08 .45 C .35 .3 .6 .45 .58 .7 C .55 .95 .25 1.02 .03 .9"},
      {u'5', "M .12 .02 L .08 .45 C .35 .3 .6 .45 .58 .7 C .55 .95 .25 1.02 .03 .9 M .12 .02 L .55 .02"},
      {u'6', "M .5 .05 C .3 0 .05 .3 .05 .65 C .05 1 .5 1.05 .55 .7 C .55 .45 .2 .4 .07 .62"},
      {u'7', "M .02 .02 L .6 .02 L .22 1"},
      {u'7', "M .02 .02 L .6 .02 L .22 1 M .15 .5 L .52 .48"},
      {u'7', "M .02 .02 C .3 0 .4 .04 .6 0 C .45 .3 .3 .6 .25 1"},
      {u'8', "M .5 .12 C .4 -.05 .05 0 .1 .22 C .15 .4 .55 .55 .55 .78 C .55 1 .05 1 .05 .78 C .05 .55 .5 .4 .5 .12"},
      {u'8', "A .3 .24 .2 .24 90 450 A .3 .74 .26 .26 -90 270"},
      {u'9', "M .55 .25 C .5 0 .05 0 .07 .28 C .1 .55 .5 .5 .55 .25 L .5 1"},
      {u'9', "A .3 .25 .24 .24 20 380 C .56 .6 .45 1 .15 .98"},

      {u'A', "M 0 1 L .33 0 L .66 1 M .14 .62 L .52 .62"},
      {u'A', "M .12 .6 L .55 .6 M 0 1 L .33 0 L .66 1"},
      {u'B', "M .06 0 L .06 1 M .06 .02 C .6 -.05 .6 .45 .06 .48 C .7 .45 .7 1.05 .06 1"},
      {u'B', "M .06 1 L .06 0 C .6 -.05 .6 .45 .06 .48 C .7 .45 .7 1.05 .06 1"},
      {u'C', "M .68 .15 C .5 -.05 .05 0 .03 .5 C .03 1 .5 1.05 .7 .85"},
      {u'D', "M .06 0 L .06 1 M .06 0 C .8 0 .8 1 .06 1"},
      {u'D', "M .06 1 L .06 0 C .8 .02 .8 1 .06 1"},
      {u'E', "M .6 0 L .06 0 L .06 1 L .6 1 M .06 .48 L .45 .48"},
      {u'E', "M .06 0 L .06 1 M .06 0 L .6 0 M .06 .5 L .45 .5 M .06 1 L .6 1"},
      {u'F', "M .06 0 L .06 1 M .06 0 L .6 0 M .06 .48 L .45 .48"},
      {u'G', "M .68 .15 C .5 -.05 .05 0 .03 .5 C .03 1 .6 1.05 .7 .6 L .42 .6"},
      {u'G', "M .68 .15 C .5 -.05 .05 0 .03 .5 C .03 1 .6 1.05 .7 .75 L .7 .55 L .45 .55"},
      {u'H', "M .06 0 L .06 1 M .06 .5 L .62 .5 M .62 0 L .62 1"},
      {u'I', "M .22 0 L .22 1"},
      {u'I', "M .02 0 L .42 0 M .22 0 L .22 1 M .02 1 L .42 1"},
      {u'J', "M .52 0 L .52 .7 C .52 1.05 .08 1.05 .04 .72"},
      {u'K', "M .06 0 L .06 1 M .62 0 L .08 .52 L .62 1"},
      {u'K', "M .06 0 L .06 1 M .62 0 L .06 .55 M .25 .38 L .62 1"},
      {u'L', "M .06 0 L .06 1 L .58 1"},
      {u'M', "M .02 1 L .05 0 L .4 .58 L .74 0 L .78 1"},
      {u'M', "M .02 1 L .05 0 M .05 0 L .4 .58 L .74 0 M .74 0 L .78 1"},
      {u'N', "M .06 1 L .06 0 L .62 1 L .62 0"},
      {u'N', "M .06 1 L .06 0 M .06 0 L .62 1 M .62 1 L .62 0"},
      {u'O', "A .38 .5 .38 .5 240 600"},
      {u'O', "A .36 .5 .36 .5 -60 -420"},
      {u'P', "M .06 0 L .06 1 M .06 0 C .7 -.05 .7 .55 .06 .52"},
      {u'Q', "A .38 .5 .38 .5 240 600 M .5 .72 L .82 1.02"},
      {u'R', "M .06 0 L .06 1 M .06 0 C .7 -.05 .7 .55 .06 .52 L .62 1"},
      {u'S', "M .6 .12 C .45 -.05 .05 0 .08 .25 C .12 .5 .6 .45 .62 .72 C .62 1 .15 1.05 .03 .85"},
      {u'T', "M .35 0 L .35 1 M 0 0 L .7 0"},
      {u'U', "M .06 0 L .06 .7 C .06 1.05 .64 1.05 .64 .7 L .64 0"},
      {u'V', "M 0 0 L .34 1 L .68 0"},
      {u'W', "M 0 0 L .18 1 L .42 .25 L .66 1 L .86 0"},
      {u'X', "M .65 0 L 0 1 M 0 0 L .65 1"},
      {u'Y', "M 0 0 L .34 .5 M .68 0 L .34 .5 L .34 1"},
      {u'Z', "M 0 0 L .64 0 L .02 1 L .66 1"},
      {u'Z', "M 0 0 L .64 0 L .02 1 L .66 1 M .12 .5 L .54 .5"},

      {u'a', "M .5 .58 C .35 .45 .02 .5 .03 .78 C .04 1.02 .4 1.02 .5 .75 M .5 .5 L .5 1"},
      {u'a', "M .5 .6 C .35 .45 .02 .5 .03 .78 C .04 1.02 .4 1.02 .5 .75 L .5 .5 L .52 1"},
      {u'b', "M .06 0 L .06 1 C .1 .5 .55 .5 .55 .75 C .55 1 .15 1.02 .06 .95"},
      {u'c', "M .48 .58 C .35 .45 .03 .5 .03 .75 C .03 1 .35 1.05 .5 .92"},
      {u'd', "M .5 .62 C .35 .45 .02 .5 .03 .78 C .04 1.02 .4 1.02 .5 .75 M .52 0 L .52 1"},
      {u'd', "M .5 .6 C .35 .45 .02 .5 .03 .78 C .04 1.02 .4 1.02 .5 .8 L .52 0 L .52 1"},
      {u'e', "M .06 .78 L .5 .75 C .5 .5 .06 .45 .04 .72 C .02 1 .35 1.05 .5 .9"},
      {u'f', "M .52 .08 C .4 -.05 .2 0 .2 .25 L .2 1 M .02 .5 L .42 .5"},
      {u'g', "M .5 .62 C .35 .45 .02 .5 .03 .72 C .04 .98 .4 .98 .5 .72 M .5 .5 L .5 1.2 C .5 1.45 .1 1.45 .04 1.25"},
      {u'g', "M .5 .6 C .35 .45 .02 .5 .03 .72 C .04 .98 .4 .98 .5 .72 L .5 .5 L .5 1.2 C .5 1.45 .1 1.45 .04 1.25"},
      {u'h', "M .06 0 L .06 1 M .06 .72 C .15 .45 .5 .45 .5 .7 L .5 1"},
      {u'h', "M .06 0 L .06 1 L .06 .72 C .15 .45 .5 .45 .5 .7 L .5 1"},
      {u'i', "M .12 .5 L .12 1 D .12 .3"},
      {u'i', "D .12 .32 M .12 .52 L .12 .98 L .2 1"},
      {u'j', "M .32 .5 L .32 1.2 C .32 1.42 .05 1.42 .02 1.25 D .32 .3"},
      {u'k', "M .06 0 L .06 1 M .46 .5 L .06 .78 L .46 1"},
      {u'k', "M .06 0 L .06 1 L .06 .75 C .3 .45 .55 .65 .1 .76 L .46 1"},
      {u'l', "M .12 0 L .12 1"},
      {u'l', "M .02 .75 C .35 .45 .35 0 .2 0 C .05 0 .05 .5 .1 .9 C .12 1 .2 1 .28 .95"},
      {u'm', "M .05 .5 L .05 1 M .05 .65 C .1 .45 .35 .45 .35 .65 L .35 1 M .35 .65 C .4 .45 .65 .45 .65 .65 L .65 1"},
      {u'm', "M .05 .5 L .05 1 L .05 .65 C .1 .45 .35 .45 .35 .65 L .35 1 L .35 .65 C .4 .45 .65 .45 .65 .65 L .65 1"},
      {u'n', "M .06 .5 L .06 1 L .06 .68 C .12 .45 .5 .45 .5 .68 L .5 1"},
      {u'n', "M .06 .5 L .06 1 M .06 .68 C .12 .45 .5 .45 .5 .68 L .5 1"},
      {u'o', "A .25 .75 .24 .25 300 660"},
      {u'o', "A .25 .75 .25 .24 200 -160"},
      {u'p', "M .06 .5 L .06 1.4 M .06 .62 C .2 .45 .55 .5 .55 .75 C .55 1 .2 1.02 .06 .92"},
      {u'p', "M .06 1.4 L .06 .5 L .06 .62 C .2 .45 .55 .5 .55 .75 C .55 1 .2 1.02 .06 .92"},
      {u'q', "M .5 .62 C .35 .45 .02 .5 .03 .75 C .04 1.02 .4 1.02 .5 .8 M .5 .5 L .5 1.4"},
      {u'q', "M .5 .62 C .35 .45 .02 .5 .03 .75 C .04 1.02 .4 1.02 .5 .8 L .5 .5 L .5 1.4 L .62 1.28"},
      {u'r', "M .06 .5 L .06 1 L .06 .7 C .15 .5 .3 .48 .45 .55"},
      {u'r', "M .06 .5 L .06 1 M .06 .7 C .15 .5 .3 .48 .45 .55"},
      {u's', "M .4 .56 C .3 .45 .04 .5 .08 .65 C .12 .78 .45 .75 .44 .88 C .42 1.02 .1 1.02 .02 .92"},
      {u't', "M .2 .1 L .2 .88 C .2 1 .35 1.02 .45 .95 M .02 .48 L .44 .48"},
      {u't', "M .02 .45 L .44 .45 M .2 .1 L .2 1"},
      {u'u', "M .06 .5 L .06 .8 C .06 1.02 .48 1.02 .5 .8 M .5 .5 L .5 1"},
      {u'u', "M .06 .5 L .06 .8 C .06 1.02 .48 1.02 .5 .8 L .5 .5 L .52 1"},
      {u'v', "M 0 .5 L .24 1 L .48 .5"},
      {u'w', "M 0 .5 L .16 1 L .32 .62 L .48 1 L .64 .5"},
      {u'x', "M .46 .5 L 0 1 M 0 .5 L .46 1"},
      {u'y', "M 0 .5 L .25 .98 M .5 .5 L .12 1.4"},
      {u'y', "M .06 .5 L .06 .78 C .06 1 .48 1 .5 .78 M .5 .5 L .5 1.2 C .5 1.45 .1 1.45 .04 1.25"},
      {u'z', "M 0 .5 L .46 .5 L 0 1 L .46 1"},

      {u'.', "D .06 .96"},
      {u'.', "M .04 .95 L .07 .98"},
      {u',', "M .1 .9 C .12 .98 .1 1.08 .02 1.16"},
      {u',', "M .08 .92 L .1 .98 L .03 1.15"},
      {u';', "D .1 .55 M .1 .9 C .12 .98 .1 1.08 .02 1.16"},
      {u':', "D .08 .58 D .08 .96"},
      {u':', "M .07 .57 L .09 .6 M .07 .94 L .09 .97"},
      {u'?', "M .05 .2 C .1 -.05 .5 -.05 .5 .2 C .5 .4 .27 .4 .27 .7 D .27 .96"},
      {u'!', "M .12 0 L .1 .72 D .1 .96"},
      {u'-', "M .02 .68 L .42 .7"},
      {u'+', "M .26 .38 L .26 .92 M 0 .64 L .52 .64"},
      {u'=', "M 0 .58 L .46 .58 M 0 .8 L .46 .8"},
      {u'(', "M .35 -.05 C 0 .3 0 .75 .35 1.08"},
      {u')', "M .05 -.05 C .4 .3 .4 .75 .05 1.08"},
      {u'/', "M .45 -.02 L .02 1.02"},
      {u'\'', "M .06 0 L .05 .22"},
      {u'"', "M .06 0 L .05 .22 M .22 0 L .21 .22"},
      {u'@', "M .55 .45 C .45 .3 .25 .35 .25 .55 C .25 .75 .5 .75 .55 .5 L .55 .65 C .6 .8 .8 .7 .78 .5 C .75 .15 .3 .1 .15 .3 C 0 .5 .05 .9 .35 .95 C .5 1 .65 .95 .72 .9"},
      {u'&', "M .68 1 C .4 .7 .1 .4 .18 .15 C .25 -.05 .5 0 .45 .2 C .4 .35 .05 .5 .08 .8 C .12 1.05 .5 1.02 .68 .6"},
  };
  return table;
}

// The ends may lie apart by less than a tenth of the longer side, so a ring 1 high may gap by just
// under 0.1. A stroke whose points all coincide has size 0 and fails the strict comparison, so it
// does not count as closed.
bool closed(const Stroke& stroke) {
  if (stroke.size() < 4) return false;
  const Box box = boundsOf(stroke);
  const double size = std::max(box.width(), box.height());
  return std::hypot(stroke.front().x - stroke.back().x, stroke.front().y - stroke.back().y) < 0.1 * size;
}

// Points every step along the stroke (at least its ends).
Stroke densified(const Stroke& stroke, double step) {
  Stroke result;
  for (size_t i = 0; i < stroke.size(); ++i) {
    if (i == 0) {
      result.push_back(stroke[0]);
      continue;
    }
    const Point a = stroke[i - 1], b = stroke[i];
    // The count is rounded down, so the points lie a step or slightly more apart: a segment 7 long
    // with step 2 gets 3 parts of 2.33. At least one part keeps the original corners, and a
    // repeated point, in the result.
    const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
    for (int k = 1; k <= n; ++k) result.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
  }
  return result;
}

}  // namespace

const std::u16string& HandwritingGenerator::latinCharacters() {
  static const std::u16string characters = [] {
    std::u16string text;
    // The multimap runs in key order, so the characters come out sorted by code; the search keeps
    // a character with several allographs from being listed more than once.
    for (const auto& [c, path] : shapes()) {
      if (text.find(c) == std::u16string::npos) text += c;
    }
    return text;
  }();
  return characters;
}

std::u16string HandwritingGenerator::amongItsKind(char16_t c) {
  const std::u16string self(1, c);
  if (c >= u'0' && c <= u'9') return u"0" + self + u"0";
  if (c >= u'A' && c <= u'Z') return u"H" + self + u"H";
  if (std::u16string(u".,;:?!").find(c) != std::u16string::npos) return u"n" + self + u" n";
  if (c == u'(') return self + u"n";
  if (c == u')') return u"n" + self;
  // Small letters get here, and so does whatever the tests above let through, such as + or @: a
  // plus becomes n+n.
  return u"n" + self + u"n";
}

WritingStyle HandwritingGenerator::randomStyle() {
  WritingStyle style;
  // Uniform in the logarithm, so each doubling of the size is equally likely: 20 to 40 px comes up
  // as often as 150 to 300, and half the sizes are below about 77.
  style.size = std::exp(uniform(std::log(20.0), std::log(300.0)));
  style.slantDegrees = uniform(-30, 30);
  return style;
}

WritingStyle HandwritingGenerator::carelessStyle() {
  WritingStyle style = randomStyle();
  style.detached = 0.25;
  style.turnDegrees = 5;
  style.aspectSpread = 0.2;
  // At size 100 and full variation this raises the deviation of the tremble in writeLine from 0.3
  // to 1.3 px.
  style.jitter = 0.01;
  return style;
}

// Each stroke after the first moves away from it (from the first stroke's middle toward its own), then
// the character is turned about its middle and its width changed.
void HandwritingGenerator::carelessly(Strokes& strokes, const WritingStyle& style) {
  if (style.detached <= 0 && style.turnDegrees <= 0 && style.aspectSpread <= 0) return;  // the random draws stay as they were
  // Measured before any stroke moves, so the shift is a share of the original width and the turn
  // below keeps the original middle.
  const Box whole = boundsOf(strokes);
  const auto middle = [](const Box& box) { return Point{(box.left + box.right) / 2, (box.top + box.bottom) / 2}; };
  if (style.detached > 0 && strokes.size() > 1) {
    const Point anchor = middle(boundsOf(strokes.front()));
    for (size_t i = 1; i < strokes.size(); ++i) {
      const Point own = middle(boundsOf(strokes[i]));
      double dx = own.x - anchor.x, dy = own.y - anchor.y;
      const double length = std::hypot(dx, dy);
      // Strokes that cross have nearly the same middle, which gives no usable direction: those of
      // the plus are only 0.01 apart in the table. They part in a random direction, and nothing is
      // divided by a length near zero.
      if (length < 0.05) {
        const double angle = uniform(0, 2 * M_PI);
        dx = std::cos(angle);
        dy = std::sin(angle);
      } else {
        dx /= length;
        dy /= length;
      }
      // With detached 0.25, a character 0.6 wide has each later stroke moved by 0 to 0.15, each by
      // its own draw.
      const double shift = uniform(0, style.detached) * whole.width();
      for (Point& p : strokes[i]) p = {p.x + dx * shift, p.y + dy * shift};
    }
  }
  const double turn = uniform(-style.turnDegrees, style.turnDegrees) * M_PI / 180;
  const double aspect = 1 + uniform(-style.aspectSpread, style.aspectSpread);
  const Point centre = middle(whole);
  for (Stroke& stroke : strokes) {
    for (Point& p : stroke) {
      // The width is changed before the turn, so it stretches along the character's own horizontal
      // and not along the page's. As y grows downwards, a positive turn is clockwise on the page.
      const double x = (p.x - centre.x) * aspect, y = p.y - centre.y;
      p = {centre.x + x * std::cos(turn) - y * std::sin(turn), centre.y + x * std::sin(turn) + y * std::cos(turn)};
    }
  }
}

// One character in line units, varied: proportions, warp, start point, direction, order.
Strokes HandwritingGenerator::character(char16_t c, const WritingStyle& style) {
  const auto [first, last] = shapes().equal_range(c);
  const auto count = std::distance(first, last);
  // An unknown character gives no strokes and takes no random draw, so it leaves the variation of
  // the characters after it unchanged.
  if (count == 0) return {};
  auto chosen = first;
  std::advance(chosen, std::uniform_int_distribution<long>(0, count - 1)(random_));
  Strokes strokes = parseStrokePath(chosen->second);
  const double v = style.variation;
  const double width = 1 + v * uniform(-0.2, 0.2);
  const double height = 1 + v * uniform(-0.1, 0.1);
  const double waveX = v * uniform(-0.03, 0.03), waveY = v * uniform(-0.03, 0.03);
  // The phases, like the factors above, are drawn even when variation is 0; the zero amplitudes
  // then cancel their effect.
  const double phaseX = uniform(0, 2 * M_PI), phaseY = uniform(0, 2 * M_PI);
  for (Stroke& stroke : strokes) {
    for (Point& p : stroke) {
      // Both new coordinates are computed from the old point. The shift depends on nothing but the
      // position, so strokes that meet in the table still meet after the warp.
      const Point q = p;
      p.x = q.x * width + waveX * std::sin(3 * q.y + phaseX);
      // The height is scaled about y = 1, which keeps the foot of the letter near the baseline:
      // with height 1.1 a capital's top goes from 0 to -0.1 while 1 stays 1, apart from the wave.
      p.y = 1 + (q.y - 1) * height + waveY * std::sin(4 * q.x + phaseY);
    }
    if (v > 0 && closed(stroke)) {
      // Joined, a closed letter starts and ends at its top, where the ligatures meet it.
      stroke.pop_back();
      // The closing point has just been dropped so that the rotation does not leave it in the
      // middle of the stroke; the new first point is repeated afterwards to close the ring. At
      // least three points remain here, so the random range is never empty. The top is the
      // smallest y.
      const auto start = style.joined ? std::min_element(stroke.begin(), stroke.end(), [](const Point& a, const Point& b) { return a.y < b.y; })
                                      : stroke.begin() + std::uniform_int_distribution<long>(0, static_cast<long>(stroke.size()) - 1)(random_);
      std::rotate(stroke.begin(), start, stroke.end());
      stroke.push_back(stroke.front());
    }
    // Each stroke has its own 30% chance, whatever the size of variation, as long as it is above
    // 0.
    if (v > 0 && !style.joined && uniform(0, 1) < 0.3) std::reverse(stroke.begin(), stroke.end());
  }
  // This has to come before the shuffle: carelessly takes the front stroke as the one that stays
  // put, and after a shuffle that could be a bar instead of the stem.
  carelessly(strokes, style);
  // A joined hand writes each letter in its usual order and direction.
  if (v > 0 && !style.joined && uniform(0, 1) < 0.3) std::shuffle(strokes.begin(), strokes.end(), random_);
  return strokes;
}

// From the end of one letter to the start of the next: a curve that sags toward the baseline between them.
Stroke HandwritingGenerator::ligature(const Point& from, const Point& to, double baseline, double size) {
  // The curve aims below the lower of its two ends, but at most 0.03 of the size under the
  // baseline. With size 100, baseline 140 and ends at 138 and 95, the cap of 143 wins over 148 to
  // 163. After a descender ending at 165 the same cap makes the curve rise.
  const double sag = std::min(std::max(from.y, to.y) + uniform(0.1, 0.25) * size, baseline + 0.03 * size);
  const double dx = to.x - from.x;
  // Both control points lie at the sag, which the curve approaches but does not reach: between
  // ends at 100 with a sag of 120 it gets down to 115. The two ranges do not overlap, so the first
  // stays nearer to the start.
  const Point c1{from.x + uniform(0.2, 0.4) * dx, sag}, c2{from.x + uniform(0.6, 0.8) * dx, sag};
  Stroke curve;
  constexpr int kSteps = 12;
  // Only the 11 inner points are made, because both ends are already in the strokes being tied and
  // would otherwise appear twice.
  for (int k = 1; k < kSteps; ++k) {
    const double t = static_cast<double>(k) / kSteps, u = 1 - t;
    curve.push_back({u * u * u * from.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * to.x,
                     u * u * u * from.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * to.y});
  }
  return curve;
}

// The stroke as a shaky hand draws it: it wanders slowly (a wave of a few cycles, per letter it runs
// over) and trembles a little.
Stroke HandwritingGenerator::drawn(const Stroke& stroke, const WritingStyle& style, int letters,
                                   std::normal_distribution<double>& tremble) {
  const double wander = style.variation * 0.012 * style.size;
  // The mouse step is fixed in pixels, while the pen's grows with the writing: 2.5 px at size 100,
  // and 1 px at size 40 or below.
  Stroke result = densified(stroke, style.mouse ? 2.0 : std::max(1.0, style.size / 40));
  // Scaled by the letters so that a long joined run wavers as often per letter as a single one:
  // five letters get 5 to 15 waves instead of 1 to 3.
  const double cycles = uniform(1, 3) * letters, phaseX = uniform(0, 2 * M_PI), phaseY = uniform(0, 2 * M_PI);
  for (size_t k = 0; k < result.size(); ++k) {
    Point& p = result[k];
    const double along = 2 * M_PI * cycles * static_cast<double>(k) / static_cast<double>(result.size());
    p.x += wander * std::sin(along + phaseX) + tremble(random_);
    p.y += wander * std::sin(along + phaseY) + tremble(random_);
    // Rounding comes last, since the wander and the tremble would break whole pixels again.
    // Neighbouring points may round to the same pixel, and both are kept.
    if (style.mouse) p = {std::round(p.x), std::round(p.y)};
  }
  return result;
}

Strokes HandwritingGenerator::writeLine(const std::u16string& text, const WritingStyle& style, Point origin) {
  const double slant = std::tan(style.slantDegrees * M_PI / 180);
  const double v = style.variation;
  const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  // Measures against the size in pixels, so it is meant for strokes already placed on the page,
  // not for those in line units.
  const auto isDot = [&](const Stroke& stroke) {
    const Box box = boundsOf(stroke);
    return std::max(box.width(), box.height()) < 0.1 * style.size;
  };
  // The mouse's 0.3 is in pixels and does not grow with the size, so it matters most in small
  // writing. All strokes of the line share this one distribution.
  std::normal_distribution<double> tremble(0, (v * 0.003 + style.jitter) * style.size + (style.mouse ? 0.3 : 0));
  Strokes line;
  // Written joined, the strokes of a word wait on the page until it ends: how many letters each runs
  // over, and the one the last letter leaves from.
  Strokes word;
  std::vector<int> letters;
  std::ptrdiff_t leaving = -1;
  const auto endWord = [&] {
    for (size_t i = 0; i < word.size(); ++i) line.push_back(drawn(word[i], style, letters[i], tremble));
    word.clear();
    letters.clear();
    leaving = -1;
  };
  double x = origin.x;
  for (char16_t c : text) {
    if (c == u' ') {
      // This adds to the spacing already left after the previous character. Ending the word keeps
      // a ligature from crossing the blank.
      x += 0.6 * style.size;
      endWord();
      continue;
    }
    Strokes strokes = character(c, style);
    // The position does not advance and the word is not ended, so in joined writing the letters on
    // either side of a character left out are tied together.
    if (strokes.empty()) continue;
    // Letters are spaced along the line as if upright; the slant leans them about the baseline.
    const Box box = boundsOf(strokes);
    // One lift for the whole character, up to 3% of the size either way, so that its strokes rise
    // or sink together.
    const double lift = v * uniform(-0.03, 0.03);
    for (Stroke& stroke : strokes) {
      for (Point& p : stroke) {
        // The left edge of the box is taken off, so the character's leftmost point stands at x
        // before the slant. At 30 degrees the top of a size 100 capital then leans about 58 px to
        // the right, the baseline stays, and descenders go to the left.
        const double upright = x + (p.x - box.left) * style.size;
        p = {upright + slant * (1 - p.y) * style.size, origin.y + (p.y + lift) * style.size};
      }
      if (!style.joined) line.push_back(drawn(stroke, style, 1, tremble));
    }
    const bool joins = style.joined && isLetter(c);
    if (style.joined) {
      // Some shapes of i begin with the dot, which must not be tied to the letter before, so the
      // first larger stroke takes the ligature.
      auto entering = std::find_if(strokes.begin(), strokes.end(), [&](const Stroke& s) { return !isDot(s); });
      std::ptrdiff_t runOn = -1;  // the stroke this letter continues
      if (joins && leaving >= 0 && entering != strokes.end()) {
        // This reference points into word and has to be finished with before the push_back calls
        // below, which may move the elements.
        Stroke& run = word[static_cast<size_t>(leaving)];
        const Stroke tie = ligature(run.back(), entering->front(), origin.y + (1 + lift) * style.size, style.size);
        run.insert(run.end(), tie.begin(), tie.end());
        run.insert(run.end(), entering->begin(), entering->end());
        ++letters[static_cast<size_t>(leaving)];
        runOn = leaving;
        strokes.erase(entering);
      }
      // The strokes left over are this letter's own, from this index on. Each goes into word
      // together with a count in letters, as endWord reads the two by the same index.
      const std::ptrdiff_t own = static_cast<std::ptrdiff_t>(word.size());
      for (Stroke& stroke : strokes) {
        word.push_back(std::move(stroke));
        letters.push_back(1);
      }
      // The next letter runs on from this one's last stroke that is no dot.
      leaving = runOn;
      // The search stops at this letter's strokes. An i tied to the letter before leaves only its
      // dot here, so the run stays the one to leave from; in an H the right stem takes over.
      for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(word.size()) - 1; i >= own; --i) {
        if (!isDot(word[static_cast<size_t>(i)])) {
          leaving = i;
          break;
        }
      }
      // Digits and signs are not tied: they end the word, and the next letter starts a new run.
      if (!joins) endWord();
    }
    // Measured in capital heights. Each branch takes one random draw, and digits or signs in
    // joined writing get the wider spacing of the last branch.
    const double spacing = style.letterGap >= 0 ? style.letterGap * (1 + v * uniform(-0.1, 0.1))
                           : joins                ? 0.1 + v * uniform(0, 0.1)
                                                  : 0.12 + v * uniform(0, 0.15);
    // The width is that of the upright character, so the slant does not push letters apart: width
    // 0.6 and spacing 0.15 at size 100 move x by 75 px.
    x += (box.width() + spacing) * style.size;
  }
  // Without this the last word of a joined line, which no blank follows, would be lost.
  endWord();
  return line;
}

}  // namespace ink::testing
