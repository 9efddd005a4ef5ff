#pragma once
// Reads the frame that the player handed over in the named blocks "ZAMODATA" (the JPEG bytes) and
// "ZAMOSIZE" (the byte count first, then the picture rectangle).
#include <QPixmap>

#include "zamo_frame_pixels.h"

// False when either block is missing. Otherwise true, with picture holding the frame, or null when the
// bytes do not decode or the byte count does not fit the data block. The player's own picture of the
// frame is taken through pixels, in place, when it is published for a frame of this byte count; else
// the bytes are decoded here.
bool readHandedOverFrame(QPixmap& picture, zamoprotocol::FramePixelsReader& pixels);
bool readHandedOverFrame(QPixmap& picture);
