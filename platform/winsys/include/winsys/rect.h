#pragma once
// Rectangles and points of the plane, in the Windows layout.
#include "winsys/types.h"

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;

struct POINT {
  LONG x;
  LONG y;
};
