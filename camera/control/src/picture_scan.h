#pragma once
// The start-of-frame scan of a JPEG picture: its height and width.
#include "winsys/types.h"

struct PictureGeometry {
  WORD height;
  WORD width;
};

// The picture must begin with FF D8; the first FF C0 marker at a position 0 to 767 gives the height
// (bytes 5, 6 after it) and the width (bytes 7, 8), big-endian. Never reads past size. False when the
// picture does not begin so or has no such marker whose fields lie within the picture.
bool scanStartOfFrame(const BYTE* bytes, DWORD size, PictureGeometry& geometry);
