#pragma once
// What the tests of the Latin reader share: styles of the test generator and texts to show.
#include <string>

#include "handwriting_generator.h"

namespace ink {

inline std::string utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

inline testing::WritingStyle style(double size, double slant, bool mouse) {
  testing::WritingStyle style;
  style.size = size;
  style.slantDegrees = slant;
  style.mouse = mouse;
  return style;
}

}  // namespace ink
