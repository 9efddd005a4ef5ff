#pragma once
// Reading a picture that a camera handed out by token (the data field of JpegPictureData and
// JpegPictureDataEx). The bytes stay valid until the picture is released or its camera is closed.
#include "winsys/types.h"

namespace devctl {

// The picture's bytes and size; null (size 0) for a token that names no picture.
__attribute__((visibility("default"))) const BYTE* pictureBytes(DWORD token, DWORD* size);

}  // namespace devctl
