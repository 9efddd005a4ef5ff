#pragma once
// Floating-point to int conversion that truncates towards zero and holds values beyond int at its ends.
#include <climits>

namespace memo {

inline int truncatedInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace memo
