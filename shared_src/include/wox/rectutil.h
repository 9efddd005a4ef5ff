#pragma once
// Fitting a picture's rectangle into bounds.
#include "winsys/rect.h"

namespace wox {

// Scales the image (keeping its aspect ratio) to the bounds when alwaysFit is set or it does not fit
// in them; an image that fits keeps its size. centre places it at half the free space measured from
// 0 (not from the bounds' origin), else at the bounds' top-left corner. An empty image is not scaled.
RECT& fitRect(RECT& out, const RECT& bounds, const RECT& image, bool alwaysFit, bool centre);

// Centres size (width, height), scaled by the smaller of the two bound/size ratios when scaleToFit
// is set, in bounds. Returns 0.
int centerRect(const int size[2], const RECT& bounds, bool scaleToFit, RECT& out);

}  // namespace wox
