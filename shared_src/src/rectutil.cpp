/*
 * Both functions place an image inside bounds and keep its proportions when they scale it. fitRect
 * shrinks what is too large and enlarges only with alwaysFit, while centerRect scales either way
 * on request.
 */
#include "wox/rectutil.h"

#include <algorithm>
#include <cstdint>

namespace wox {

RECT& fitRect(RECT& out, const RECT& bounds, const RECT& image, bool alwaysFit, bool centre) {
  // 64-bit products: the same results as 32-bit ones wherever those do not overflow.
  const std::int64_t bw = std::int64_t{bounds.right} - bounds.left;
  const std::int64_t bh = std::int64_t{bounds.bottom} - bounds.top;
  std::int64_t iw = std::int64_t{image.right} - image.left;
  std::int64_t ih = std::int64_t{image.bottom} - image.top;
  out = bounds;
  if ((alwaysFit || iw > bw || ih > bh) && iw > 0 && ih > 0) {
    // Compares the proportions without dividing. A 400x100 image in 200x100 gives 40000 against
    // 20000, so the width limits and the result is 200x50.
    if (iw * bh < ih * bw) {
      iw = iw * bh / ih;
      ih = bh;
    } else {
      ih = ih * bw / iw;
      iw = bw;
    }
  }
  // These offsets count from the corner of bounds, whereas centerRect adds its left and top.
  if (centre) {
    out.left = static_cast<LONG>((bw - iw) / 2);
    out.top = static_cast<LONG>((bh - ih) / 2);
  }
  out.right = static_cast<LONG>(out.left + iw);
  out.bottom = static_cast<LONG>(out.top + ih);
  return out;
}

int centerRect(const int size[2], const RECT& bounds, bool scaleToFit, RECT& out) {
  const std::int64_t bw = std::int64_t{bounds.right} - bounds.left;
  const std::int64_t bh = std::int64_t{bounds.bottom} - bounds.top;
  std::int64_t width = size[0];
  std::int64_t height = size[1];
  if (scaleToFit && width > 0 && height > 0) {
    // The smaller factor keeps both sides inside: 100x100 in 200x50 gives min(0.5, 2), so 50x50.
    const double scale = std::min(static_cast<double>(bh) / height, static_cast<double>(bw) / width);
    width = static_cast<std::int64_t>(width * scale);
    height = static_cast<std::int64_t>(height * scale);
  }
  out.left = static_cast<LONG>(bounds.left + (bw - width) / 2);
  out.top = static_cast<LONG>(bounds.top + (bh - height) / 2);
  out.right = static_cast<LONG>(out.left + width);
  out.bottom = static_cast<LONG>(out.top + height);
  return 0;
}

}  // namespace wox
