#pragma once
// Rectangles of the plane, in the Windows layout (points are in winsys/window.h).
#include "winsys/types.h"

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
