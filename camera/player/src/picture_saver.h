#pragma once
// Saving the view's current camera picture as a PNG file.

namespace memo {

struct _FRAME_CONTEXT;

// 0 when the picture was written; -1 without a picture, E_FAIL without a view or source, or when the
// file could not be written (no file is left behind then).
int savePicture(_FRAME_CONTEXT* context, const char* path);

}  // namespace memo
